// Dialog units and the dialog font.
//
// One horizontal dialog unit is 6/4 pixel and one vertical unit 13/8 pixel: the base units of an
// 8-point dialog font at 96 DPI. Pixels here are Qt's logical pixels, which Qt multiplies
// by the screen's scale factor (device pixel ratio), so dialogs, fonts and the fixed-pixel areas
// (list columns, Lumetra's 513 x 513 curve area) scale together.
//
// Each edge of a rectangle is converted on its own and rounded to the nearest pixel, so adjacent controls stay adjacent: width = px(x + w) - px(x).
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace uikit {

int DuToPxX(int du);   // du * 6 / 4, rounded half away from zero
int DuToPxY(int du);   // du * 13 / 8, rounded half away from zero
QRect DuRect(int x, int y, int w, int h);
QSize DuSize(int w, int h);

// The dialog font: Liberation Sans, 8 points at 96 DPI = 11 logical pixels
// (set as a pixel size so that the font and the dialog units scale alike on every screen),
// narrowed to 94% so that its average character width is the 6-px base unit (at full width several texts of the programs' templates overflow by 1 to 3 px).
// pointSize: the template's point size (8 for every template of both programs).
QFont DialogFont(int pointSize = 8);

}  // namespace uikit

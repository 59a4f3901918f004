// Kelvaro's pictures, drawn by code: the logo (bitmap 131), the picture of the Start
// page (bitmap 155) and the program icon (icon 158).
#pragma once

#include <QIcon>
#include <QImage>

namespace kelvaro {

// The sizes in pixels at scale 1 (the bitmap controls' rectangles on the Start page).
QImage LogoBitmap();     // 115 x 29
QImage PictureBitmap();  // 120 x 79
QIcon ProgramIcon();     // 16, 24, 32, 48 and 64 px
QImage IconImage(int size);

}  // namespace kelvaro

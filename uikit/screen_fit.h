// Windows on a screen smaller than they are (a high scale factor on a small screen).
#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace uikit {

// Fits a top-level window of a fixed natural size, its controls placed by geometry, on its
// screen. Where the natural size, with the frame around it, is larger than the screen's free
// area, what the window holds moves into a scroll area that fills it, the window takes the free
// area (at most its natural size) and the control with the focus is kept in view; elsewhere the
// window has its natural size, fixed. Called again with another natural size (a page added), it
// follows it. A shown window is moved wholly onto the screen, frame and close box included.
// Nothing happens to a window that is not top-level.
void FitOnScreen(QWidget& window, const QSize& natural);
// Puts what FitOnScreen moved into its scroll area back into the window, so that controls built
// into the window later are not hidden behind it. The window is left at its natural size.
void UnfitFromScreen(QWidget& window);
// Whether FitOnScreen made the window scroll.
bool ScrollsOnScreen(const QWidget& window);

// The size the window may take on its screen's free area with its frame (the window manager's
// once shown, else room for a title bar); an invalid size without a screen.
QSize RoomOnScreen(const QWidget& window);
// Moves a shown window wholly onto its screen's free area, frame included.
void KeepOnScreen(QWidget& window);

}  // namespace uikit

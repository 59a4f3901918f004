// Checks over a built window that tests and the gallery run on every template: what a screen
// reader gets from it, and whether the keyboard reaches every control with the focus in sight.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace uikit {

// What a screen reader gets, through Qt's accessibility interfaces: every radio button has the
// radio-button role and lies in a container that holds the buttons of its group alone (a screen
// reader counts its position among them), every control that takes the focus has a name, and
// every button, check box
// and radio button with a text is read with the text it shows now (after any relabelling; the
// lines of a multi-line button joined), and no two controls that take the focus are read alike
// (the same role, name and description). One line per problem: "<object name>: <what>".
std::vector<std::string> AccessibilityProblems(QWidget& window);

// Walks the window with the Tab key from its first focusable control until the focus comes back,
// as a keyboard user would. A problem is: a shown, enabled control that takes the focus by Tab
// but is never reached; controls of one dialog or page reached out of their template order; a
// control that looks the same with and without the focus. The window must be shown; it is made
// the active window. `reached` receives the object names in the order they had the focus.
std::vector<std::string> KeyboardWalkProblems(QWidget& window, std::vector<std::string>* reached = nullptr);

// Whether the Tab walk follows the reading order of what is seen, within each dialog or page:
// group boxes are read as blocks, each whole before the next, and a block (or a control outside
// them) never after one below it in its column or right of it in its row (blocks in two columns
// may be read row by row or column by column); within a block, controls are read in rows from
// top to bottom and, within a row (what overlaps vertically), from left to right. The walk goes
// round: it is read from the top left control. A problem is a control reached right after one it
// is read before, or back in a group box the walk has left: "<object name>: reached after
// <object name>, ...". Dialogs and pages whose template id is in `skip` are left out. The window
// must be shown; it is made the active window.
std::vector<std::string> ReadingOrderProblems(QWidget& window, const std::vector<int>& skip = {});

}  // namespace uikit

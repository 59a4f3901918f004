// Internal to uikit: how a Dialog turns one control template into a widget, and the steps it
// applies to each widget after making it. Programs use Dialog (dialog.h), not this header.
//
//   Making:  MakeStandardControl picks the factory of the template's Kind (MakeStatic,
//            MakePicture, MakeButton, ...); each sets what the template's text, styles, items and
//            image say and nothing else. Dialog::MakeControl asks Dialog::CreateCustomControl
//            first and falls back to it.
//   Placing: PlaceControl (pixels from dialog units, the closed drop-down, the picture's own
//            size, the wrapped button text), ApplyFocusPolicy (tab stops), NameForScreenReaders,
//            ApplyInitialState (disabled, hidden). Dialog::BuildControls runs them in that order,
//            with the radio groups, registration and signals, which need the dialog itself.
#pragma once

#include <QFont>
#include <QString>

#include <cstddef>

#include "uikit/templates.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace uikit {

class DropDownList;
class ListView;
class PictureBox;
class StaticText;
class UpDown;

namespace detail {

// The property of a push button that holds its text as set, before any wrapping
// (buttons with kMultiLineText show it broken into lines).
inline constexpr const char* kButtonTextProperty = "uikitText";

// What a factory may need besides the template.
struct FactoryContext {
  QWidget* parent;        // the dialog
  const Module& module;   // where pictures come from
  int templateId;         // the dialog's template id, for error texts
  bool beforeArrows = false;  // an edit right before up-down arrows: a SpinField
};

// ---------------------------------------------------------------- one factory per kind

StaticText* MakeStatic(const ControlTemplate& c, QWidget* parent);
// Throws std::runtime_error "dialog N: bitmap M not found in module 'NAME'" or
// "dialog N: bitmap M is empty" when the template names a bitmap the module cannot give.
PictureBox* MakePicture(const ControlTemplate& c, QWidget* parent, const Module& module,
                        int templateId);
QPushButton* MakeButton(const ControlTemplate& c, QWidget* parent);
QCheckBox* MakeCheckBox(const ControlTemplate& c, QWidget* parent);
QRadioButton* MakeRadio(const ControlTemplate& c, QWidget* parent);
QGroupBox* MakeGroupBox(const ControlTemplate& c, QWidget* parent);
// A SpinField when beforeArrows.
QLineEdit* MakeLineEdit(const ControlTemplate& c, QWidget* parent, bool beforeArrows = false);
QPlainTextEdit* MakeMultiLineEdit(const ControlTemplate& c, QWidget* parent);
// MakeMultiLineEdit with kMultiLine, else MakeLineEdit.
QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent, bool beforeArrows = false);
DropDownList* MakeDropDown(const ControlTemplate& c, QWidget* parent);
ListView* MakeListView(const ControlTemplate& c, QWidget* parent);
UpDown* MakeUpDown(const ControlTemplate& c, QWidget* parent);
// The empty widget a Custom control shows when the dialog makes none of its own.
QWidget* MakeCustomPlaceholder(const ControlTemplate& c, QWidget* parent);

// The widget of the template's kind, from the factory above.
QWidget* MakeStandardControl(const ControlTemplate& c, const FactoryContext& context);

// ---------------------------------------------------------------- steps after making

// Throws std::runtime_error "dialog N: control M has a negative size" for a template with a
// negative width or height.
void CheckSize(const ControlTemplate& c, int templateId);

// Geometry: the template's rectangle in pixels. A drop-down is one line high when closed and
// shows as many items as the rest of its template height holds; a picture with an image keeps
// the image's size at the template's top-left corner; a push button with kMultiLineText gets
// its text broken into lines that fit its width. `font` is the dialog's.
void PlaceControl(QWidget& w, const ControlTemplate& c, const QFont& font);

// A button text broken at spaces into lines that fit `width` pixels in `font`.
QString WrapButtonText(const QString& text, const QFont& font, int width);
// The width a multi-line button's text may take: its own less a margin on each side.
int ButtonTextWidth(int buttonWidth);

// Focus: template order is the tab order. Buttons, check boxes, radio buttons, edits,
// drop-downs, list views and up-downs with kArrowKeys are tab stops unless kNoTabStop.
bool IsTabStop(const ControlTemplate& c);
// Static texts, pictures and group boxes never take the focus; other controls that are no tab
// stop take it by click only. A Custom control keeps the policy its widget chose.
void ApplyFocusPolicy(QWidget& w, const ControlTemplate& c);

// The name a screen reader announces (see AccessibleNameOf). Controls named by their own text
// (static texts, buttons, check boxes, radio buttons, group boxes) get no fixed name: they are
// read with the text they show.
void NameForScreenReaders(QWidget& w, const DialogTemplate& t, std::size_t index);

// kDisabled and kHidden; every other control is shown.
void ApplyInitialState(QWidget& w, const ControlTemplate& c);

}  // namespace detail
}  // namespace uikit

/*
 * Shows the program's prompts as Qt dialogs and sets up the look of the application. A request
 * enters through a QtPrompts method, is translated into Qt's terms, runs in ExecReturningFocus and
 * comes back as an Answer, or as a bool with an output argument that is written only on success.
 * These runs do not pass through RunModal, so a modal hook does not see them. DialogStyle is
 * separate from the prompts: it lets Fusion draw the controls and adds its own focus frame.
 * InitApplication puts both in place.
 */
#include "uikit/qtprompts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

#include "uikit/controls.h"
#include "uikit/modal.h"
#include "uikit/units.h"

namespace uikit {

namespace {
std::string programName;

// Replaces each cased letter by a set of its two forms, so "*.cfg" becomes "*.[cC][fF][gG]";
// digits, dots, wildcards and letters outside the cased scripts keep their meaning.
QString CaseInsensitivePattern(const QString& pattern) {
  QString out;
  for (QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QStringLiteral("[") + c.toLower() + c.toUpper() + QStringLiteral("]");
    else
      out += c;
  }
  return out;
}
}  // namespace

const std::string& ProgramName() { return programName; }

std::string QtNameFilters(const std::string& filter) {
  // "desc|pattern|desc|pattern||" -> "desc (patterns);;desc (patterns)"; the description is shown
  // as it is (HideNameFilterDetails hides the added pattern list).
  QStringList parts = QString::fromStdString(filter).split(QChar('|'));
  QStringList filters;
  // Takes the parts in pairs and ignores a last part without a partner.
  // "Text|*.txt;*.log|All|*.*||" yields "Text (*.[tT][xX][tT] *.[lL][oO][gG]);;All (*)"; the two
  // empty parts left by the closing "||" end the loop.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = parts[i];
    const QString patterns = parts[i + 1];
    if (desc.isEmpty() && patterns.isEmpty()) break;
    QStringList qt;
    for (QString p : patterns.split(QChar(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      // As a Qt wildcard "*.*" requires a dot, which would hide a file named "Makefile".
      if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
      qt << CaseInsensitivePattern(p);
    }
    // A description with an empty pattern matches every file instead of producing empty
    // parentheses.
    if (qt.isEmpty()) qt << QStringLiteral("*");
    filters << desc + QStringLiteral(" (") + qt.join(QChar(' ')) + QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;")).toStdString();
}

uint32_t ColorRefFromRgb(int r, int g, int b) {
  // Red goes into the low byte: 0x12, 0x34, 0x56 give 0x00563412. The masks stop a value above 255
  // from spilling into the next channel; 256 counts as 0.
  return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         (static_cast<uint32_t>(b & 0xFF) << 16);
}

void RgbFromColorRef(uint32_t color, int& r, int& g, int& b) {
  // The top byte is ignored, so a colour taken apart here and put together again has zero there.
  r = static_cast<int>(color & 0xFF);
  g = static_cast<int>((color >> 8) & 0xFF);
  b = static_cast<int>((color >> 16) & 0xFF);
}

QtPrompts::QtPrompts(std::string name) : name_(std::move(name)) {}

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& title, const std::string& text, Icon icon,
                                            Buttons buttons, DefaultButton defaultButton, QWidget* parent) {
  // The unique_ptr owns the box even when it has a parent; deleting it also removes it from the
  // parent's children, so the parent does not delete it again.
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(QString::fromStdString(title));
  box->setText(QString::fromStdString(text));
  // By default QMessageBox guesses whether a text is rich text, and a message containing something
  // like "<b>" would lose those characters to formatting.
  box->setTextFormat(Qt::PlainText);
  switch (icon) {
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case Icon::Error: box->setIcon(QMessageBox::Critical); break;
  }
  if (buttons == Buttons::YesNo) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Esc needs no setup here, since QMessageBox takes the only button with the No role as its
    // escape button.
    box->setDefaultButton(defaultButton == DefaultButton::No ? QMessageBox::No : QMessageBox::Yes);
  } else if (buttons == Buttons::SaveDiscardCancel) {
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box->button(QMessageBox::Discard)->setText(QStringLiteral("Discard"));  // some themes say more
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
  } else {
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
  }
  return box;
}

namespace {

// exec() of a message box returns the value of the standard button, not Accepted or Rejected. A
// result that is not exactly Yes, Save or Discard becomes No or Cancel, so closing the box never
// counts as consent.
Answer RunMessageBox(QMessageBox& box, Buttons buttons) {
  const int r = ExecReturningFocus(box);
  if (buttons == Buttons::YesNo) return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
  if (buttons == Buttons::SaveDiscardCancel) {
    if (r == QMessageBox::Save) return Answer::Save;
    if (r == QMessageBox::Discard) return Answer::Discard;
    return Answer::Cancel;
  }
  return Answer::Ok;
}

}  // namespace

Answer QtPrompts::MessageBox(const std::string& text, Icon icon, Buttons buttons) {
  auto box = MakeMessageBox(name_, text, icon, buttons, DefaultButton::First, QApplication::activeWindow());
  return RunMessageBox(*box, buttons);
}

Answer QtPrompts::MessageBoxDefaultNo(const std::string& text, Icon icon) {
  auto box = MakeMessageBox(name_, text, icon, Buttons::YesNo, DefaultButton::No, QApplication::activeWindow());
  return RunMessageBox(*box, Buttons::YesNo);
}

bool QtPrompts::ChooseFile(const FileRequest& request, std::string& path) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Saving needs AnyFile because the target may not exist yet; opening uses it too unless the
  // request insists on an existing file.
  dialog.setFileMode(request.open && request.fileMustExist ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
  // The Qt option is the negative of the request's flag, hence the inversion.
  if (!request.open) dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  QString title = QString::fromStdString(request.title);
  if (title.isEmpty()) title = request.open ? QStringLiteral("Open") : QStringLiteral("Save As");
  dialog.setWindowTitle(title);
  const QString filters = QString::fromStdString(QtNameFilters(request.filter));
  if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));
  // Leading dots are dropped below, so ".cfg" and "cfg" give the same suffix. An empty extension
  // leaves typed names as they are.
  QString ext = QString::fromStdString(request.defaultExtension);
  while (ext.startsWith(QChar('.'))) ext.remove(0, 1);
  dialog.setDefaultSuffix(ext);
  dialog.setDirectory(QDir::currentPath());
  const QString initial = QString::fromStdString(request.initialName);
  if (!initial.isEmpty()) {
    QFileInfo info(initial);
    // A bare name stays in the current directory set above. "/tmp/x/a.cfg" opens the chooser in
    // "/tmp/x" and proposes "a.cfg"; a relative path with a slash is resolved against the current
    // directory.
    if (initial.contains(QChar('/'))) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (ExecReturningFocus(dialog) != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  // Guards the first() below, which must not be called on an empty list.
  if (files.isEmpty()) return false;
  path = QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath()).toStdString();
  return true;
}

bool QtPrompts::ChooseColor(uint32_t& color) {
  int r, g, b;
  // The incoming value is the colour the chooser starts with, so callers must initialise it; it
  // keeps that value when the user cancels.
  RgbFromColorRef(color, r, g, b);
  QColorDialog dialog(QColor(r, g, b), QApplication::activeWindow());
  if (ExecReturningFocus(dialog) != QDialog::Accepted) return false;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return false;
  color = ColorRefFromRgb(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

QtPrompts& InstallQtPrompts(const std::string& name) {
  // Static, because SetPrompts stores only the raw pointer. Another call replaces the object, so a
  // reference returned by an earlier call must not be kept across it.
  static std::unique_ptr<QtPrompts> prompts;
  prompts = std::make_unique<QtPrompts>(name);
  programName = name;
  SetPrompts(prompts.get());
  return *prompts;
}

namespace {
// Fusion with 13-pixel check box and radio button indicators, so that they fit
// the template's 8-unit (13-pixel) high check boxes.
class DialogStyle : public QProxyStyle {
 public:
  // QProxyStyle takes ownership of the Fusion style and makes itself its proxy, so Fusion's nested
  // drawing calls come back to the overrides below.
  DialogStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return 13;
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing:
        return 4;
      case PM_DefaultFrameWidth:
        // Lists and multi-line edits: room for the whole focus mark around their contents.
        if (qobject_cast<const QAbstractScrollArea*>(widget)) return kFocusFrameWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  // The keyboard focus is always shown, also before the first key was pressed, as a frame two
  // pixels wide in the highlight colour (FocusFrame). Fusion draws a dotted rectangle, only after
  // a key moved the focus, and draws a focused push button with the same highlighted outline as
  // the default button; here the outline is the default button's alone.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect) {
      DrawFocusFrame(option->rect, option->palette, *painter);
      return;
    }
    const bool focused = option->state & State_HasFocus;
    // PE_Frame is also used for plain frames, so the widget's type decides whether this one
    // belongs to a list or multi-line edit. The cast gives null for a null widget.
    if (focused && (element == PE_FrameLineEdit ||
                    (element == PE_Frame && qobject_cast<const QAbstractScrollArea*>(widget)))) {
      // Edits and lists: their frame in the highlight colour (a read-only text shows no cursor
      // to tell the focus by).
      QStyleOption plain = *option;
      // Cleared on a copy, since the caller's option is const: Fusion draws the frame as unfocused
      // and the focus frame then goes over it.
      plain.state &= ~State_HasFocus;
      QProxyStyle::drawPrimitive(element, &plain, painter, widget);
      DrawFocusFrame(option->rect, option->palette, *painter);
      return;
    }
    if (element == PE_PanelButtonCommand) {
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        // Copied as a button option, not as its base, so that the features that tell Fusion which
        // button is the default survive. The focus frame itself is added in drawControl.
        QStyleOptionButton plain = *button;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawPrimitive(element, &plain, painter, widget);
        return;
      }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    // Fusion draws first; in the other order the combo box would paint over the focus frame.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && (option->state & State_HasFocus)) DrawFocusFrame(option->rect, option->palette, *painter);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // The frame follows the finished control here too. Its rectangle is inset by two pixels on a
    // push button, which leaves the default button's outline visible around it, and by one on a
    // tab.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && (option->state & State_HasFocus))
      DrawFocusFrame(option->rect.adjusted(2, 2, -2, -2), option->palette, *painter);
    // The current tab of a tab bar with the focus, whether or not a key moved it there.
    if (element == CE_TabBarTabLabel && (option->state & State_Selected) && widget && widget->hasFocus())
      DrawFocusFrame(option->rect.adjusted(1, 1, -1, -1), option->palette, *painter);
  }
};
}  // namespace

void InitApplication(QApplication& app, const std::string& name) {
  // The application takes ownership of the style, so it is not deleted here. Style and font are
  // set before the prompts are installed, so boxes shown through them already have both.
  app.setStyle(new DialogStyle);
  app.setFont(DialogFont());
  app.setApplicationName(QString::fromStdString(name));
  InstallAccessibility();
  InstallQtPrompts(name);
}

}  // namespace uikit

// The dialog base: a QDialog built from a template, with control access by id, command routing
// by id and one virtual data-exchange routine.
//
//   class CManualStartDialog : public uikit::Dialog {
//    public:
//     CManualStartDialog() : Dialog(148) {}      // template 148 of the current module
//   };
//   class CPrinterDialog : public uikit::Dialog {
//    public:
//     CPrinterDialog() : Dialog(135) {
//       OnClicked(1001, &CPrinterDialog::OnPing);  // routed by control id
//     }
//     void DoDataExchange(uikit::DataExchange& dx) override {
//       dx.TextCp1252(1007, description);        // std::string, Windows-1252
//       dx.Check(1018, useGray);
//       dx.Int(1009, copies, 1, 1000);           // with the range message
//     }
//     ...
//   };
//
// Life cycle: DoModal() (or Create() for a modeless window)
// builds the controls from the template, calls OnInitDialog() (default: UpdateData(false)) and
// runs the dialog modally through the modal seam (modal.h). Each DoModal builds the controls
// afresh. The members outlive the window.
//
// Object names: the dialog's is its template id ("148"); every control's is its decimal id
// ("1007"; "-1" for controls without an id).
//
// Commands: button 1 (OK) and the Enter key on the default button call OnOK() (default:
// UpdateData(true), then EndDialog(1)); button 2, Esc and the close box call OnCancel()
// (default: EndDialog(2)), unless a handler is registered for id 1 or 2.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "uikit/templates.h"

class QButtonGroup;

namespace uikit {

class DataExchange;
class DropDownList;
class PopupMenu;
class ListView;
class UpDown;

// What a control reports.
enum class Notify {
  Clicked,           // button, check box, radio button, clickable static; menu-less commands
  DoubleClicked,     // list view (anywhere in it), static, button
  SelectionChanged,  // drop-down list (by the user), list view selection
  UpDownDelta,       // up-down: arg = delta, negative for the up arrow
  ContextMenu,       // context-menu request: id = control under the point, point = screen point
                     //   (keyboard requests give (-1, -1), outside every control, but in a list
                     //   view the point of its current row)
  MenuCommand,       // a command from a popup menu: id = command id
  EditChanged,       // the text of an edit was changed by the user
};

// One step of the up-down arrows of a number field: a negative delta (the up arrow) adds `step`
// while the value is below `upWhileBelow`, a positive delta (the down arrow) subtracts it while the
// value is above `downWhileAbove`; otherwise the value stays.
template <class T>
T StepWithin(T value, int delta, T step, T upWhileBelow, T downWhileAbove) {
  if (delta < 0 && value < upWhileBelow) return value + step;
  if (delta > 0 && value > downWhileAbove) return value - step;
  return value;
}

class Dialog : public QDialog {
  Q_OBJECT
 public:
  explicit Dialog(int templateId, QWidget* parent = nullptr);  // from CurrentModule()
  explicit Dialog(const DialogTemplate& t, QWidget* parent = nullptr);  // copied
  ~Dialog() override;

  const DialogTemplate& Template() const { return template_; }
  // The module the dialog's bitmaps, menus and strings come from: its template's.
  const uikit::Module& Resources() const { return *module_; }
  // A popup of a menu resource and a string resource of that module (see PopupMenu::Load).
  PopupMenu LoadMenu(int menuId, int popupIndex = 0) const;
  std::string LoadString(int id) const;
  int TemplateId() const { return template_.id; }

  // Runs the dialog modally through the seam; returns the EndDialog code (1 OK, 2 Cancel, ...).
  int DoModal();
  // Builds the window, calls OnInitDialog and shows it without a modal loop (gallery, tests).
  void Create();
  bool IsCreated() const { return created_; }
  // Ends a modal or modeless run with the given result.
  void EndDialog(int result);

  // Virtual operations a dialog overrides.
  virtual bool OnInitDialog();                 // default: UpdateData(false); true
  virtual void DoDataExchange(DataExchange&) {}
  virtual void OnOK();                         // default: UpdateData(true) and EndDialog(1)
  virtual void OnCancel();                     // default: EndDialog(2)
  // Makes the widget of a Kind::Custom control (or of any control, to replace the standard one);
  // nullptr: the standard widget (an empty placeholder for Custom).
  virtual QWidget* CreateCustomControl(const ControlTemplate&) { return nullptr; }
  // Fallback for notifications without a registered handler; true when handled. A context-menu
  // request from the keyboard (the menu key, Shift+F10) carries the point (-1, -1), or, in a list
  // view, its current row's, where the menu of the list belongs.
  virtual bool OnNotify(Notify, int /*id*/, int /*arg*/, const QPoint& /*point*/) { return false; }

  // Runs DoDataExchange: false reads the members into the controls, true reads the controls into
  // the members with their checks. Returns false when a check failed (the message has been
  // shown and the focus is on the control).
  bool UpdateData(bool saveAndValidate = true);

  // The arrows of a number field that is exchanged with `member`: reads the controls (a field
  // that holds no valid value shows its message; the member keeps its last valid value), steps
  // the member (StepWithin) and writes the members back to the controls.
  template <class T>
  void StepMember(int delta, T& member, T step, T upWhileBelow, T downWhileAbove) {
    UpdateData(true);
    member = StepWithin(member, delta, step, upWhileBelow, downWhileAbove);
    UpdateData(false);
  }

  // Command routing. Handlers are kept for the dialog's life, across DoModal runs.
  void OnClicked(int id, std::function<void()> handler);
  void OnDoubleClicked(int id, std::function<void()> handler);
  void OnSelectionChanged(int id, std::function<void()> handler);
  void OnUpDown(int id, std::function<void(int delta)> handler);
  void OnMenuCommand(int commandId, std::function<void()> handler);
  void OnEditChanged(int id, std::function<void()> handler);
  void OnContextMenu(std::function<void(int controlId, const QPoint& globalPos)> handler);
  template <class T> void OnClicked(int id, void (T::*fn)()) { OnClicked(id, Bind(fn)); }
  template <class T> void OnDoubleClicked(int id, void (T::*fn)()) { OnDoubleClicked(id, Bind(fn)); }
  template <class T> void OnSelectionChanged(int id, void (T::*fn)()) { OnSelectionChanged(id, Bind(fn)); }
  template <class T> void OnMenuCommand(int id, void (T::*fn)()) { OnMenuCommand(id, Bind(fn)); }
  template <class T> void OnEditChanged(int id, void (T::*fn)()) { OnEditChanged(id, Bind(fn)); }
  template <class T> void OnUpDown(int id, void (T::*fn)(int)) {
    OnUpDown(id, [this, fn](int d) { (static_cast<T*>(this)->*fn)(d); });
  }
  template <class T> void OnContextMenu(void (T::*fn)(int, const QPoint&)) {
    OnContextMenu([this, fn](int id, const QPoint& p) { (static_cast<T*>(this)->*fn)(id, p); });
  }
  // Leaving a field: when the user moves the focus from field `id` to another control of the
  // window (Tab, Shift+Tab, a mnemonic, a click into another control but a push button, whose
  // command reads the fields itself), the field's checks run. A field exchanged with
  // DataExchange::TextCp1252 first refuses characters that Windows-1252 cannot hold (the message
  // names them); then the check given here runs (it may show a warning). A refusal, or a check
  // that returns false, puts the focus back into the field. Focus moves of the program (a page
  // hidden, a window opened) check nothing.
  void OnFieldLeft(int id, std::function<bool()> check);
  template <class T> void OnFieldLeft(int id, bool (T::*fn)()) {
    OnFieldLeft(id, [this, fn] { return (static_cast<T*>(this)->*fn)(); });
  }
  // Marks field `id` as holding Windows-1252 text (DataExchange::TextCp1252 does it).
  void KeepWindows1252(int id) { cp1252Fields_.insert(id); }
  // Runs the checks of leaving field `id` now; true when it may be left.
  bool CheckFieldLeft(int id);

  // The control ids the dialog's class uses that its template lacks: ids it exchanges in
  // DoDataExchange (run once each way without touching a control) and ids it has handlers,
  // leave checks or tooltips for. Menu commands are no controls, and neither are 1 and 2 (Esc
  // and the close box send them). One line per id: "dialog 131: exchanges control 1099, which
  // its template lacks". Works before and after the window is built.
  std::vector<std::string> UnknownControlIds();

  // Whether the user has changed a control since the window was built or SetEdited(false): typed
  // into an edit, ticked a check box, chose a radio button or an item of a drop-down list.
  bool Edited() const { return edited_; }
  void SetEdited(bool edited) { edited_ = edited; }

  // Delivers a notification as a control would (tests use it too). True when something handled it.
  bool Dispatch(Notify what, int id, int arg = 0, const QPoint& point = QPoint());

  // Control access (nullptr before the window is built or for an unknown id).
  QWidget* Control(int id) const;
  template <class W> W* ControlAs(int id) const { return qobject_cast<W*>(Control(id)); }
  DropDownList* Combo(int id) const;
  ListView* List(int id) const;
  UpDown* Spin(int id) const;
  std::vector<QWidget*> Controls() const;  // in template order

  QString ControlText(int id) const;                 // edits, statics, buttons, combos
  void SetControlText(int id, const QString& text);
  std::string ControlTextCp1252(int id) const;
  void SetControlText(int id, const std::string& cp1252);
  int IsChecked(int id) const;                       // 0, 1, 2 (indeterminate)
  void CheckButton(int id, int state);
  void CheckRadioButton(int firstId, int lastId, int checkId);  // clears the others in the range
  void EnableControl(int id, bool enable);
  bool IsControlEnabled(int id) const;
  void ShowControl(int id, bool show);
  bool IsControlVisible(int id) const;               // its own hide/show state
  void FocusControl(int id);
  // The control's window rectangle on screen contains the point (context-menu requests).
  bool ControlContainsScreenPoint(int id, const QPoint& globalPos) const;

  // A field marked in place, where what it holds is refused or warned of: a tinted background,
  // and the message (UTF-8) as its accessible description and first in its tooltip (before its
  // help text). "" clears the mark. No message box: the field may be left. Marks survive
  // rebuilding the controls.
  void MarkField(int id, const std::string& utf8Message);
  std::string FieldMark(int id) const;   // "" when the field is not marked
  // What names a field in messages: its accessible name without a closing colon.
  std::string FieldName(int id) const;
  // The range a number field's exchange gives (DataExchange::Int or Real with bounds): leaving
  // the field with a number outside it, or with no number, marks it with the standard message.
  struct Bounds {
    double min = 0, max = 0;
    bool integer = true;
  };
  void SetFieldBounds(int id, Bounds bounds);
  const Bounds* FieldBounds(int id) const;
  // Marks a field with bounds by what it holds now (the standard range message, or no mark).
  void MarkOutsideBounds(int id) { CheckBounds(id); }

  // Tooltips: each text is attached to every control named.
  void AddTooltip(int id, const QString& text);
  void AddTooltip(std::initializer_list<int> ids, const std::string& utf8);
  void AddTooltip(int id, const std::string& utf8) { AddTooltip({id}, utf8); }
  void AddTooltip(int id, const char* utf8) { AddTooltip({id}, std::string(utf8)); }
  QString Tooltip(int id) const;

  // The radio group (template group) a radio button belongs to.
  QButtonGroup* RadioGroup(int radioId) const;
  // Every radio group lies in a container (RadioGroupBox) that screen readers announce by the
  // group's name: the one given here for the group starting with radio firstRadioId; else the
  // label on the row of its first button, to its left; else the title of the smallest group box
  // around all its buttons. Call before the window is built (in the constructor).
  void NameRadioGroup(int firstRadioId, const std::string& utf8Name) { radioGroupNames_[firstRadioId] = utf8Name; }
  std::string RadioGroupName(int radioId) const;  // the name its container has, "" when none
  std::vector<int> RadioGroupIds(int firstId) const;  // radio ids of the group starting there

  // The label relations screen readers get: the controls a static text names now (the fields whose
  // name is still its text, and the radio groups named after it), and the static text that names
  // a field (nullptr when its name is another now).
  std::vector<QWidget*> ControlsLabelledBy(const QWidget& label) const;
  QWidget* LabelOf(const QWidget& field) const;

  // Builds the controls (DoModal/Create do it); exposed for the sheet and the gallery.
  void BuildControls();

 protected:
  bool event(QEvent* e) override;
  // A window larger than its screen's free area scrolls what it holds (screen_fit.h).
  void showEvent(QShowEvent* e) override;
  // A window that fits itself on the screen in its own way turns that off (in its constructor).
  void SetFitOnScreen(bool fit) { fitOnScreen_ = fit; }
  // The arrow keys on a radio button: the next or previous button of its group. Up and Down in
  // a field followed by up-down arrows: the arrows' up-down delta notification. The fields' focus
  // changes.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;        // Esc and the close box: command 2
  void accept() override;        // command 1
  void keyPressEvent(QKeyEvent* e) override;

 private:
  template <class T> std::function<void()> Bind(void (T::*fn)()) {
    return [this, fn] { (static_cast<T*>(this)->*fn)(); };
  }
  void DestroyControls();
  // CreateCustomControl's widget, else the standard one of the template's kind.
  QWidget* MakeControl(const ControlTemplate& c);
  // The steps of BuildControls that need the dialog's own state (the others are in
  // control_factory.h). The first control, and each with kGroup, closes the open radio group;
  // a radio button joins the open group or opens a new one.
  void JoinRadioGroup(QWidget* w, size_t index, QButtonGroup*& open);
  void Register(QWidget* w, const ControlTemplate& c);     // Controls(), Control(id)
  void Connect(QWidget* w, const ControlTemplate& c);      // the control's signals to Dispatch
  void FinishControls();  // group boxes beneath the other controls; the tooltips
  void HandleContextMenu(QWidget* source, const QPoint& globalPos, bool keyboard);
  // A label or group box of the template gets a new text: the fields it names are renamed.
  void RenameFieldsNamedBy(QWidget& label, const QString& oldText, const QString& newText);
  void FieldLost(QWidget* field, int reason);  // a field lost the focus (a Qt::FocusReason)

  DialogTemplate template_;
  const Module* module_ = nullptr;              // where the template's resources come from
  bool created_ = false;
  bool fitOnScreen_ = true;
  std::vector<QWidget*> controls_;              // template order
  std::map<int, QWidget*> byId_;                // first control of each id
  std::vector<QButtonGroup*> radioGroups_;
  std::map<int, QButtonGroup*> radioGroupOf_;
  std::multimap<size_t, size_t> namedBy_;       // label's index -> the fields it names
  // A single-line edit right before up-down arrows in the template is their field: the arrows
  // take no focus, the field's Up and Down keys step them (the same notification as a click).
  void PairFieldsWithArrows();
  std::map<QObject*, UpDown*> fieldArrows_;
  std::map<std::pair<int, int>, std::function<void(int)>> handlers_;  // (Notify, id)
  std::function<void(int, const QPoint&)> contextMenu_;
  std::map<int, QString> tooltips_;             // survive rebuilding
  std::map<int, std::string> marks_;            // MarkField; survive rebuilding
  std::map<int, std::string> radioGroupNames_;  // NameRadioGroup
  // The group's name from the template; `label` receives the index of the static text it came
  // from (-1 when it came from a group box or there is none).
  std::string GroupNameFromTemplate(const std::vector<int>& radioIds, int* label = nullptr) const;
  std::map<QWidget*, QWidget*> groupLabels_;    // RadioGroupBox -> the static text naming it
  std::vector<QWidget*> radioBoxes_;            // the RadioGroupBoxes, gone with their controls
  void BoxRadioGroups();                        // each radio group into its RadioGroupBox
  void ChainTabOrder();                         // the focus chain in template order
  std::map<int, Bounds> bounds_;                // FieldBounds
  void ShowMark(int id);                        // the mark (or none) and the tooltip of field id
  bool CheckBounds(int id);                     // marks a bounded field by its text; true
  std::map<int, std::function<bool()>> leaveChecks_;
  std::set<int> cp1252Fields_;
  bool checkingField_ = false;                  // a leave check is showing its message
  bool writingText_ = false;                    // SetControlText is writing an edit's text
  bool menuKeyShown_ = false;                   // the menu key showed a menu just now
  bool edited_ = false;                         // Edited()
};

// What dialogs met at run time that their templates lack: a data exchange of a control the
// template has not (the exchange skips it). One line each, as UnknownControlIds words it; tests
// and the gallery fail on any.
std::vector<std::string> ControlIdMismatches();
void ClearControlIdMismatches();

// The data exchange between the controls and the members, in one direction. A failing read shows
// the standard message (exclamation icon), puts the focus on the control and ends the exchange:
// the calls after it do nothing, so the members after it keep their values.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saveAndValidate);
  bool Saving() const { return save_; }          // controls -> members
  bool Failed() const { return failed_; }
  Dialog& dialog() const { return dialog_; }

  // Texts: a member of the configuration model holds Windows-1252 bytes, a path or other text
  // of the program's own holds UTF-8. The two are different calls so that neither can be stored
  // in the other's member by mistake. Reading a Windows-1252 field that holds characters
  // Windows-1252 cannot hold fails with a message naming them (nothing is stored as '?'); the
  // field is also checked when it is left (Dialog::OnFieldLeft).
  void TextCp1252(int id, std::string& cp1252);
  void TextUtf8(int id, std::string& utf8);
  void Text(int id, QString& value);
  // The number messages name the field on a line of their own after the standard text:
  // "Please enter an integer.\nField: Copies (1 to 1000)".
  void Int(int id, int& value);                  // "Please enter an integer."
  // Int, then (when saving) the range check: "Please enter an integer between %1 and %2."
  // The field keeps its bounds: leaving it outside them marks it (Dialog::FieldBounds).
  void Int(int id, int& value, int min, int max);
  void Real(int id, double& value);              // "%.15g"; "Please enter a number."
  void Real(int id, double& value, double min, double max);  // "Please enter a number between %1 and %2."
  void Check(int id, int& state);                // 0, 1, 2
  void Radio(int firstId, int& index);           // index in the group starting at firstId, -1: none
  void ComboIndex(int id, int& index);           // selected item, -1: none
  // Reading: the selected item's text, empty when none. Writing: selects the first item whose
  // text equals the value ignoring case, or none (pages that must not change the
  // selection simply do not exchange the combo when writing).
  void ComboText(int id, std::string& cp1252);
  // The range checks on their own (when saving), for the last control exchanged.
  void MinMax(int value, int min, int max);
  void MinMax(double value, double min, double max);
  // Fails the exchange with a message (exclamation icon) and the focus on control id.
  void Fail(int id, const std::string& utf8Message);

 private:
  friend class Dialog;
  // A number message with the field's name (and its range, unless the message says it) added.
  std::string NumberMessage(int id, const std::string& standard, bool rangeSaid) const;
  // An exchange that only notes the ids the template lacks and touches no control or member.
  struct Audit {};
  DataExchange(Dialog& dialog, bool saveAndValidate, Audit, std::vector<int>& unknown);
  bool Active() const { return !failed_; }
  bool Has(int id);   // false (with a warning) when the dialog has no such control: skipped
  Dialog& dialog_;
  bool save_;
  bool failed_ = false;
  int lastId_ = kNoId;
  std::vector<int>* audit_ = nullptr;  // the audit's list of ids the template lacks
};

}  // namespace uikit

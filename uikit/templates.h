// Dialog templates as data, menus, and the per-program resource registry (a "module").
//
// A template describes one dialog, property page or wizard page: its id, caption, size in
// dialog units, font and its controls in template order (which is also the tab order and the
// order of the radio groups). Programs keep their templates in <program>/res and register them
// in their module at start:
//
//     // kelvaro/res: the one registration function of the resource library
//     namespace kelvaro { void RegisterResources(); }
//     void kelvaro::RegisterResources() {
//       uikit::Module& m = uikit::GetModule("kelvaro");
//       m.AddDialog(StartTemplate(), uikit::TemplateKind::Page);   // templates, bitmaps, menus...
//       uikit::SetCurrentModule(m);
//     }
//
// The registration function must be idempotent (adding a resource again replaces it).
//
// The gallery (tests/gallery) finds the programs' resources this way:
//  * if the CMake target `kelvaro_res` exists it is linked and `kelvaro::RegisterResources()` is
//    called (likewise `lumetra_res` / `lumetra::RegisterResources()`);
//  * any further library may ask the gallery to call a registration function of its own, for
//    example one that registers factories for the real dialog and page classes:
//        set_property(GLOBAL APPEND PROPERTY KV_GALLERY_REGISTRARS
//                     "kelvaro_ui=kelvaro::RegisterGalleryFactories")
//    (target=qualified function name, the function takes no arguments and returns void; the
//    property must be set before tests/ is added, which the top-level CMakeLists does last).
//
// Texts in templates are UTF-8; "&&" shows one "&", a single "&" marks a mnemonic.
#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uikit/prompts.h"

namespace uikit {

// Control ids with a meaning of their own.
constexpr int kNoId = -1;       // a control without an id (a label, a group box): object name "-1"
constexpr int kIdOk = 1;        // the OK button / command
constexpr int kIdCancel = 2;    // the Cancel button / command (Esc, the close box)
constexpr int kIdHelp = 9;
constexpr int kIdApply = 12321;     // property sheet buttons
constexpr int kIdBack = 12323;
constexpr int kIdNext = 12324;
constexpr int kIdFinish = 12325;    // also the result of a wizard ended with Finish

enum class Kind {
  Static,     // static text (word-wrapped unless kNoWrap; tabs expanded)
  Picture,    // bitmap: shows image `image` of the module at its natural size (logical pixels),
              // or nothing (a placeholder a dialog binds its own drawing to)
  Button,     // push button (kDefault: the default button)
  CheckBox,   // check box (kAuto: toggles itself; kTriState: three states)
  Radio,      // radio button (kAuto: selects itself within its group)
  GroupBox,   // group box frame with optional title; never takes mouse input
  Edit,       // edit field (kDigitsOnly, kReadOnly, kMultiLine, kHScroll, kVScroll, ...)
  DropDown,   // drop-down list (not editable); `items` are its initial items; kSorted sorts them
  ListView,   // report-style list view (kMultiSelect: several rows selectable)
  UpDown,     // up-down arrows, not attached to any edit; report a delta (kArrowKeys)
  Custom,     // a control the dialog makes itself (Dialog::CreateCustomControl); `text` names it
};

// Styles (bit flags).
enum Style : uint32_t {
  kGroup = 1u << 0,         // starts a group (radio groups run to the next control with kGroup)
  kDisabled = 1u << 1,
  kHidden = 1u << 2,
  kNoTabStop = 1u << 3,     // not reachable with Tab (labels, pictures, group boxes never are)
  kBorder = 1u << 4,        // static with border; list views always have one
  kAuto = 1u << 5,          // check box / radio button changes its own state when clicked
  kTriState = 1u << 6,
  kDefault = 1u << 7,       // default push button
  kMultiLineText = 1u << 8, // button text wraps onto several lines
  kDigitsOnly = 1u << 9,    // edit accepts digits only
  kReadOnly = 1u << 10,
  kMultiLine = 1u << 11,    // edit with several lines
  kHScroll = 1u << 12,      // horizontal scroll bar (multi-line edit)
  kVScroll = 1u << 13,      // vertical scroll bar (multi-line edit; drop-down list: always)
  kAutoHScroll = 1u << 14,  // accepted for fidelity; single-line edits always scroll
  kAutoVScroll = 1u << 15,
  kSorted = 1u << 16,       // drop-down list keeps its items sorted (case-insensitively)
  kCenter = 1u << 17,       // static text centred
  kRight = 1u << 18,        // static text right-aligned
  kNoWrap = 1u << 19,       // static text on one line
  kNotify = 1u << 20,       // static reports clicks and mouse events (accepted for fidelity)
  kMultiSelect = 1u << 21,  // list view: several rows selectable (else one)
  kGridLines = 1u << 22,    // list view: grid lines (also settable at run time)
  kFullRowSelect = 1u << 23,// list view: full-row selection (also settable at run time)
  kArrowKeys = 1u << 24,    // up-down: Up/Down keys step when it has the focus
  kWantReturn = 1u << 25,   // multi-line edit: Enter makes a new line
};

struct ControlTemplate {
  int id = kNoId;
  Kind kind = Kind::Static;
  std::string text;                // UTF-8; for Custom the class name
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
  uint32_t styles = 0;
  std::vector<std::string> items;  // drop-down list items
  int image = 0;                   // Picture: bitmap resource id (0: none)
};

enum class TemplateKind { Dialog, Page, WizardPage };

class Module;

struct DialogTemplate {
  DialogTemplate() = default;
  DialogTemplate(int id_, std::string caption_, int w_, int h_)
      : id(id_), caption(std::move(caption_)), w(w_), h(h_) {}

  int id = 0;
  std::string caption;             // UTF-8; a page's tab caption
  int w = 0, h = 0;                // dialog units (client area)
  std::string font = "MS Shell Dlg";  // shown as Liberation Sans (see units.h)
  int pointSize = 8;
  TemplateKind kind = TemplateKind::Dialog;
  std::vector<ControlTemplate> controls;  // template order = tab order
  // The module the template was registered in (set by Module::AddDialog): a dialog built from
  // it takes its bitmaps, menus and strings from there. nullptr: the current module.
  const Module* module = nullptr;

  const ControlTemplate* Find(int controlId) const;
};

// Builders for writing templates compactly. x, y, w, h in dialog units.
ControlTemplate Static(int id, std::string text, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate Picture(int id, int image, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate PushButton(int id, std::string text, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate DefPushButton(int id, std::string text, int x, int y, int w, int h, uint32_t styles = 0);
// Check boxes and radio buttons made by these builders are automatic (kAuto is added).
ControlTemplate CheckBox(int id, std::string text, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate Radio(int id, std::string text, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate GroupBox(int id, std::string text, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate Edit(int id, int x, int y, int w, int h, uint32_t styles = 0);
// h is the height with the list dropped down.
ControlTemplate DropDown(int id, int x, int y, int w, int h, uint32_t styles = 0,
                         std::vector<std::string> items = {});
ControlTemplate ReportListView(int id, int x, int y, int w, int h, uint32_t styles = 0);
ControlTemplate UpDownArrows(int id, int x, int y, int w, int h, uint32_t styles = kArrowKeys);
ControlTemplate Custom(int id, std::string className, int x, int y, int w, int h, uint32_t styles = 0);

// The text that names control `index` of a template for screen readers (mnemonic marks removed),
// "" when none. Buttons, check boxes, radio buttons and group boxes are named by their own text.
// An edit, drop-down list, list view or up-down is named by its label: the static text right
// before it in the template; else the static text on its row to its left, or just above it; an
// up-down without a label of its own takes the name of the field before it; a list view, or a
// field without any label, takes the title of the group box around it.
std::string AccessibleNameOf(const DialogTemplate& t, size_t index);
// The index of the control whose text gives that name (the control itself for buttons, check
// boxes, radio buttons, group boxes and static texts); -1 when there is none.
int AccessibleNameSource(const DialogTemplate& t, size_t index);
// "&Load" -> "Load", "R&&D" -> "R&D".
std::string StripMnemonics(const std::string& text);

// Menus. A menu resource holds popups; a context menu is one of them (by position).
struct MenuItem {
  std::string text;                // UTF-8, "&" marks the mnemonic
  int command = 0;                 // 0 for separators and popups
  bool separator = false;
  std::vector<MenuItem> popup;     // non-empty: a sub-menu
};
MenuItem MenuCommand(std::string text, int command);
MenuItem MenuSeparator();
MenuItem MenuPopup(std::string text, std::vector<MenuItem> items);

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItem> items;     // top level (usually popups)
};

// A factory that makes a real dialog, page or sheet for the gallery. It returns a top-level
// widget ready to be rendered. When it is a uikit::Dialog or uikit::PropertySheet that has not
// been created yet, the gallery calls its Create(). A page can be returned inside a sheet of its
// own (with the page active), or alone (the gallery then creates it standalone).
using GalleryFactory = std::function<std::unique_ptr<QWidget>()>;

// A message box for the gallery, drawn as the Qt prompts show it (qtprompts.h), with the
// program's name as its title.
struct GalleryMessage {
  std::string text;  // UTF-8
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  DefaultButton defaultButton = DefaultButton::First;
};

// The resources of one program.
class Module {
 public:
  explicit Module(std::string name);
  const std::string& Name() const { return name_; }

  void AddDialog(DialogTemplate t);   // t.kind says dialog, page or wizard page
  void AddDialog(DialogTemplate t, TemplateKind kind);
  void AddBitmap(int id, std::function<QImage()> make);  // made on first use
  void AddBitmap(int id, QImage image);
  void AddIcon(int id, std::function<QIcon()> make);     // made on first use (needs the application)
  void AddMenu(MenuTemplate menu);
  void AddString(int id, std::string text);
  void AddFactory(int templateId, GalleryFactory factory);
  // A message box the program shows, for the gallery: <program>-message-<name>.png.
  void AddGalleryMessage(const std::string& name, GalleryMessage message);

  // nullptr / null image / empty text when absent.
  const DialogTemplate* Dialog(int id) const;
  QImage Bitmap(int id) const;
  QIcon Icon(int id) const;
  const MenuTemplate* Menu(int id) const;
  std::string String(int id) const;
  const GalleryFactory* Factory(int templateId) const;

  std::vector<const DialogTemplate*> Dialogs() const;  // ordered by id
  const std::map<std::string, GalleryMessage>& GalleryMessages() const { return messages_; }  // by name
  bool HasBitmap(int id) const;

 private:
  std::string name_;
  std::map<int, DialogTemplate> dialogs_;
  std::map<int, std::function<QImage()>> bitmaps_;
  mutable std::map<int, QImage> bitmapCache_;
  std::map<int, std::function<QIcon()>> icons_;
  std::map<int, MenuTemplate> menus_;
  std::map<int, std::string> strings_;
  std::map<int, GalleryFactory> factories_;
  std::map<std::string, GalleryMessage> messages_;
};

// The registry: one module per program name, made on first request, living until exit.
Module& GetModule(const std::string& name);
std::vector<Module*> Modules();  // in the order they were made
// The module whose resources Dialog(int id), PropertyPage(int id), LoadString... use.
void SetCurrentModule(Module& module);
Module& CurrentModule();  // a module named "" when none was set

// Shortcuts through CurrentModule(); TemplateOf throws std::runtime_error when absent.
const DialogTemplate& TemplateOf(int id);
std::string LoadString(int id);

}  // namespace uikit

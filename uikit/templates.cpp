/*
 * Describes dialogs, controls and menus as plain data and keeps them, with pictures, strings and
 * factories, in named modules. The builder functions fill single records, and a Module stores its
 * entries by id or name, a later entry replacing an earlier one with the same key. TemplateOf and
 * LoadString look in the current module, so SetCurrentModule has to come before dialogs are made
 * by id from a named module. Accessible names are worked out from the order, text and positions in
 * a template, without any widget.
 */
#include "uikit/templates.h"

#include <stdexcept>
#include <utility>

namespace uikit {

const ControlTemplate* DialogTemplate::Find(int controlId) const {
  // Where controls share an id, the first in template order is found.
  for (const ControlTemplate& c : controls)
    if (c.id == controlId) return &c;
  return nullptr;
}

namespace {
ControlTemplate Make(int id, Kind kind, std::string text, int x, int y, int w, int h,
                     uint32_t styles) {
  ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  c.styles = styles;
  return c;
}
}  // namespace

ControlTemplate Static(int id, std::string text, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::Static, std::move(text), x, y, w, h, styles);
}
ControlTemplate Picture(int id, int image, int x, int y, int w, int h, uint32_t styles) {
  ControlTemplate c = Make(id, Kind::Picture, "", x, y, w, h, styles);
  c.image = image;
  return c;
}
ControlTemplate PushButton(int id, std::string text, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::Button, std::move(text), x, y, w, h, styles);
}
ControlTemplate DefPushButton(int id, std::string text, int x, int y, int w, int h, uint32_t styles) {
  // The builder's own style is added to the caller's, so callers need not pass it.
  return Make(id, Kind::Button, std::move(text), x, y, w, h, styles | kDefault);
}
ControlTemplate CheckBox(int id, std::string text, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::CheckBox, std::move(text), x, y, w, h, styles | kAuto);
}
ControlTemplate Radio(int id, std::string text, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::Radio, std::move(text), x, y, w, h, styles | kAuto);
}
ControlTemplate GroupBox(int id, std::string text, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::GroupBox, std::move(text), x, y, w, h, styles);
}
ControlTemplate Edit(int id, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::Edit, "", x, y, w, h, styles);
}
ControlTemplate DropDown(int id, int x, int y, int w, int h, uint32_t styles,
                         std::vector<std::string> items) {
  ControlTemplate c = Make(id, Kind::DropDown, "", x, y, w, h, styles);
  c.items = std::move(items);
  return c;
}
ControlTemplate ReportListView(int id, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::ListView, "", x, y, w, h, styles);
}
ControlTemplate UpDownArrows(int id, int x, int y, int w, int h, uint32_t styles) {
  return Make(id, Kind::UpDown, "", x, y, w, h, styles);
}
ControlTemplate Custom(int id, std::string className, int x, int y, int w, int h, uint32_t styles) {
  // The class name travels in the text field, so a custom control's text is not something to show
  // or read out.
  return Make(id, Kind::Custom, std::move(className), x, y, w, h, styles);
}

MenuItem MenuCommand(std::string text, int command) {
  MenuItem m;
  m.text = std::move(text);
  m.command = command;
  return m;
}
MenuItem MenuSeparator() {
  MenuItem m;
  m.separator = true;
  return m;
}
MenuItem MenuPopup(std::string text, std::vector<MenuItem> items) {
  MenuItem m;
  m.text = std::move(text);
  m.popup = std::move(items);
  return m;
}

// Drops the & that marks an access key and turns && into one &: "Save && &Exit" becomes "Save &
// Exit". A single & at the very end is dropped as well.
std::string StripMnemonics(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

namespace {

bool IsLabel(const ControlTemplate& c) {
  // The text is tested after stripping, so a static holding only "&" is no label.
  return c.kind == Kind::Static && !(c.styles & kHidden) && !StripMnemonics(c.text).empty();
}

// The label on the field's row to its left (nearest), else just above it (nearest); -1: none.
int LabelByPosition(const DialogTemplate& t, const ControlTemplate& f) {
  int best = -1, bestDistance = 0;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& c = t.controls[i];
    if (!IsLabel(c)) continue;
    // A label at y 10, 8 high, has its middle at 14; a field at y 12, 12 high, accepts 11 to 25,
    // so they share a row. With the label ending at x 47 and the field starting at 50 the gap is
    // 3. Of labels equally near, the first in template order wins, as only a smaller gap replaces
    // it.
    const int middle = c.y + c.h / 2;
    const bool sameRow = middle >= f.y - 1 && middle <= f.y + f.h + 1;
    const int gap = f.x - (c.x + c.w);
    if (sameRow && gap >= -2 && gap <= 80 && (best < 0 || gap < bestDistance)) {
      best = static_cast<int>(i);
      bestDistance = gap;
    }
  }
  if (best >= 0) return best;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& c = t.controls[i];
    if (!IsLabel(c)) continue;
    const int gap = f.y - (c.y + c.h);
    // The two must share some width: a label from 7 to 47 is not above a field that starts at 47.
    // A label ending at y 18 over a field at y 20 has a gap of 2.
    const bool overlaps = c.x < f.x + f.w && f.x < c.x + c.w;
    if (overlaps && gap >= -1 && gap <= 10 && (best < 0 || gap < bestDistance)) {
      best = static_cast<int>(i);
      bestDistance = gap;
    }
  }
  return best;
}

// The innermost group box with a title around the field; -1 when none.
int GroupAround(const DialogTemplate& t, const ControlTemplate& f) {
  int inner = -1;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& c = t.controls[i];
    if (c.kind != Kind::GroupBox || StripMnemonics(c.text).empty()) continue;
    const ControlTemplate* best = inner >= 0 ? &t.controls[static_cast<size_t>(inner)] : nullptr;
    // The field must lie wholly inside. Of nested boxes the smaller area wins in whatever order
    // they are listed: 90 by 40 (3600) beats 200 by 100 (20000).
    if (f.x >= c.x && f.y >= c.y && f.x + f.w <= c.x + c.w && f.y + f.h <= c.y + c.h &&
        (!best || c.w * c.h < best->w * best->h))
      inner = static_cast<int>(i);
  }
  return inner;
}

}  // namespace

int AccessibleNameSource(const DialogTemplate& t, size_t index) {
  if (index >= t.controls.size()) return -1;
  const ControlTemplate& f = t.controls[index];
  switch (f.kind) {
    // These are named by their own text, even if it is empty.
    case Kind::Button: case Kind::CheckBox: case Kind::Radio: case Kind::GroupBox: case Kind::Static:
      return static_cast<int>(index);
    case Kind::Edit: case Kind::DropDown: case Kind::ListView: case Kind::UpDown:
      break;
    default:
      return -1;
  }
  // A label directly before the field in template order wins over any nearer one. The test for
  // index 0 keeps the unsigned subtraction from wrapping round.
  if (index > 0 && IsLabel(t.controls[index - 1])) return static_cast<int>(index) - 1;
  // Arrows that follow an edit field take the field's name. The recursion goes one level deep,
  // since the control before is an Edit.
  if (f.kind == Kind::UpDown && index > 0 && t.controls[index - 1].kind == Kind::Edit) {
    const int field = AccessibleNameSource(t, index - 1);
    if (field >= 0) return field;
  }
  // A list view takes no label by position, only the one just before it or the title of the group
  // around it.
  if (f.kind != Kind::ListView) {
    const int label = LabelByPosition(t, f);
    if (label >= 0) return label;
  }
  return GroupAround(t, f);
}

std::string AccessibleNameOf(const DialogTemplate& t, size_t index) {
  const int source = AccessibleNameSource(t, index);
  return source < 0 ? std::string() : StripMnemonics(t.controls[static_cast<size_t>(source)].text);
}

Module::Module(std::string name) : name_(std::move(name)) {}

void Module::AddDialog(DialogTemplate t) {
  int id = t.id;
  // Points back to this module, so a module must stay at its address once it holds dialogs.
  t.module = this;
  dialogs_[id] = std::move(t);
}
void Module::AddDialog(DialogTemplate t, TemplateKind kind) {
  t.kind = kind;
  AddDialog(std::move(t));
}
void Module::AddBitmap(int id, std::function<QImage()> make) {
  bitmaps_[id] = std::move(make);
  // Without this, Bitmap would go on returning the picture made by the function just replaced.
  bitmapCache_.erase(id);
}
void Module::AddBitmap(int id, QImage image) {
  AddBitmap(id, std::function<QImage()>([image] { return image; }));
}
void Module::AddIcon(int id, std::function<QIcon()> make) { icons_[id] = std::move(make); }
void Module::AddMenu(MenuTemplate menu) {
  int id = menu.id;
  menus_[id] = std::move(menu);
}
void Module::AddString(int id, std::string text) { strings_[id] = std::move(text); }
void Module::AddFactory(int templateId, GalleryFactory factory) {
  factories_[templateId] = std::move(factory);
}
void Module::AddGalleryMessage(const std::string& name, GalleryMessage message) {
  messages_[name] = std::move(message);
}

const DialogTemplate* Module::Dialog(int id) const {
  auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}
// The picture is made at the first request and kept, so its function runs once until AddBitmap
// replaces it. An unknown id or an empty function gives a null image, which is not cached.
QImage Module::Bitmap(int id) const {
  auto cached = bitmapCache_.find(id);
  if (cached != bitmapCache_.end()) return cached->second;
  auto it = bitmaps_.find(id);
  if (it == bitmaps_.end() || !it->second) return QImage();
  QImage image = it->second();
  bitmapCache_[id] = image;
  return image;
}
// Asks for the entry alone and does not make the picture.
bool Module::HasBitmap(int id) const { return bitmaps_.count(id) != 0; }
QIcon Module::Icon(int id) const {
  auto it = icons_.find(id);
  if (it == icons_.end() || !it->second) return QIcon();
  // Icons are not cached: the function runs at each call.
  return it->second();
}
const MenuTemplate* Module::Menu(int id) const {
  auto it = menus_.find(id);
  return it == menus_.end() ? nullptr : &it->second;
}
std::string Module::String(int id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? std::string() : it->second;
}
const GalleryFactory* Module::Factory(int templateId) const {
  auto it = factories_.find(templateId);
  return it == factories_.end() ? nullptr : &it->second;
}
std::vector<const DialogTemplate*> Module::Dialogs() const {
  std::vector<const DialogTemplate*> all;
  for (const auto& [id, t] : dialogs_) all.push_back(&t);
  return all;
}

namespace {
// Being local to the function, the list is built at first use, so static initialisers elsewhere
// can register modules. It holds pointers so that references from GetModule stay valid as it
// grows.
std::vector<std::unique_ptr<Module>>& Registry() {
  static std::vector<std::unique_ptr<Module>> modules;
  return modules;
}
Module* current = nullptr;
}  // namespace

// An unknown name makes a new, empty module instead of failing.
Module& GetModule(const std::string& name) {
  for (auto& m : Registry())
    if (m->Name() == name) return *m;
  Registry().push_back(std::make_unique<Module>(name));
  return *Registry().back();
}

std::vector<Module*> Modules() {
  std::vector<Module*> all;
  for (auto& m : Registry())
    if (!m->Name().empty()) all.push_back(m.get());
  return all;
}

void SetCurrentModule(Module& module) { current = &module; }

Module& CurrentModule() { return current ? *current : GetModule(""); }

const DialogTemplate& TemplateOf(int id) {
  const DialogTemplate* t = CurrentModule().Dialog(id);
  // Callers such as the PropertyPage constructor need a reference, so a missing template throws
  // instead of giving null.
  if (!t)
    throw std::runtime_error("dialog template " + std::to_string(id) + " not found in module '" +
                             CurrentModule().Name() + "'");
  return *t;
}

// An unknown id gives an empty string, not an exception as in TemplateOf.
std::string LoadString(int id) { return CurrentModule().String(id); }

}  // namespace uikit

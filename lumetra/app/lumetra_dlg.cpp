// CLumetraApp, CAboutDlg and CLumetraDlg.
#include "lumetra/app/lumetra_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QWindow>

#include <algorithm>

#include "lumetra/app/curve_files_dlg.h"
#include "lumetra/app/options_dlg.h"
#include "lumetra/app/point_fields.h"
#include "lumetra/app/use_for_printer_dlg.h"
#include "lumetra/curve/curve_edit.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/res/resources.h"
#include "lumetra/res/templates.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/screen_fit.h"
#include "uikit/units.h"

using namespace lumetra;

namespace {

static_assert(IDC_CURVE_EDITOR == CCurveCtrl::kControlId, "the editor takes the id its dialog names it by");

// The preview shows the pattern 512 x 512 pixels from the corner of control 1009.
constexpr int kPreviewSize = 512;

// Indexed by curve slot, so the order must stay gray, RGB, red, green, blue, with one entry for
// each slot that OnLoad walks through.
const char* const kLoadFailed[5] = {"Can't load grayscale curve", "Can't load color curve",
                                    "Can't load red curve", "Can't load green curve",
                                    "Can't load blue curve"};
// Same slot order as kLoadFailed; OnSave picks the entry by slot number.
const char* const kSaveFailed[5] = {"Can't save grayscale curve", "Can't save color curve",
                                    "Can't save red curve", "Can't save green curve",
                                    "Can't save blue curve"};

}  // namespace

const char* const kSaveChangedQuestion = "Save the changed curves?";

// ---------------------------------------------------------------------------------------
// CLumetraApp

bool CLumetraApp::InitInstance() {
  // Must come before the dialog is built, because its constructor already fetches the window icon
  // from Resources().
  RegisterResources();
  CLumetraDlg dlg;
  dlg.DoModal();
  return false;
}

// ---------------------------------------------------------------------------------------
// CAboutDlg

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(lumetra::Template(IDD_ABOUTBOX), parent) {}

// ---------------------------------------------------------------------------------------
// CLumetraDlg

CLumetraDlg::CLumetraDlg(QWidget* parent) : Dialog(lumetra::Template(IDD_LUMETRA_DIALOG), parent) {
  setWindowIcon(Resources().Icon(IDR_MAINFRAME));
  SetFitOnScreen(false);  // its controls always lie in a scroll area of its own (ScrollWhenTooLarge)
  OnClicked(IDC_GRAYSCALE, &CLumetraDlg::UpdateColorModel);
  OnClicked(IDC_COLOR, &CLumetraDlg::UpdateColorModel);
  OnClicked(IDC_SEPARATE, &CLumetraDlg::UpdateColorModel);
  OnSelectionChanged(IDC_CHANNEL, &CLumetraDlg::UpdateColorModel);
  OnClicked(IDC_RESET, &CLumetraDlg::OnReset);
  OnClicked(IDC_LOAD, &CLumetraDlg::OnLoad);
  OnClicked(IDC_SAVE, &CLumetraDlg::OnSave);
  OnClicked(IDC_OPTIONS, &CLumetraDlg::OnOptions);
  OnClicked(IDC_CALIBRATE, &CLumetraDlg::OnCalibrate);
  OnMenuCommand(IDM_ABOUTBOX, &CLumetraDlg::OnAbout);
  OnContextMenu(&CLumetraDlg::OnBackgroundMenu);
  Undo = new CCurveUndo([this](int slot, const CurveState& state) { ShowCurveState(slot, state); }, this);
  connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), this), &QShortcut::activated, this,
          [this] { UndoEdit(); });
  for (const char* keys : {"Ctrl+Shift+Z", "Ctrl+Y"})
    connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, [this] { RedoEdit(); });
}

// Members go before the QWidget base deletes its remaining children. The curve editor is therefore
// destroyed once, by its unique_ptr, and has left the child list by then.
CLumetraDlg::~CLumetraDlg() = default;

// Builds the three display widgets and keeps a QPointer to each. These turn null when a widget is
// destroyed, which is why later uses test them first. Any other control id yields nullptr.
QWidget* CLumetraDlg::CreateCustomControl(const uikit::ControlTemplate& c) {
  switch (c.id) {
    case IDC_PREVIEW: {
      auto* preview = new CSampleBox();
      preview->Resources = &lumetra::Resources();
      Preview = preview;
      return preview;
    }
    case IDC_VERTICAL_BAR:
      VerticalBar = new CSideBar();
      return VerticalBar;
    case IDC_HORIZONTAL_BAR:
      HorizontalBar = new CSideBar();
      return HorizontalBar;
    default:
      return nullptr;
  }
}

// Runs in both directions, controls to fields and fields to controls, as UpdateData asks.
void CLumetraDlg::DoDataExchange(uikit::DataExchange& dx) {
  dx.Radio(IDC_GRAYSCALE, ColorModel);
  dx.ComboIndex(IDC_CHANNEL, Channel);
  // Check works on an int, so the bool goes through a local. When the fields are being written
  // out, the copy back leaves SeparateColors as it was.
  int separate = SeparateColors ? 1 : 0;
  dx.Check(IDC_SEPARATE, separate);
  SeparateColors = separate != 0;
}

bool CLumetraDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  setWindowIcon(Resources().Icon(IDR_MAINFRAME));

  // Control 1009 only marks the preview's top-left corner.
  if (QWidget* corner = Control(IDC_PREVIEW))
    corner->setGeometry(QRect(corner->pos(), QSize(kPreviewSize, kPreviewSize)));
  // The bar below the curve area spans it, so that its 256 strips are 2 pixels each like
  // the bar on the left (the template gives it one pixel less).
  if (QWidget* bar = Control(IDC_HORIZONTAL_BAR)) {
    const int width = std::max(bar->width(), CurveRect.width() - 1);
    bar->setGeometry(QRect(bar->pos(), QSize(width, bar->height())));
  }

  CurveRect = QRect(38, 11, 513, 513);
  if (!CurveCtrl) {
    CurveCtrl = std::make_unique<CCurveCtrl>();
    CurveCtrl->Create(CurveRect, this);
    CurveCtrl->BackgroundColor = 0x000000;
    CurveCtrl->GridColor = 0x404040;
    CurveCtrl->Selected = 0;  // the keyboard and the point fields start at the first key point
    connect(CurveCtrl.get(), &CCurveCtrl::CurvePainted, this,
            [this](int slot, const std::vector<CurvePoint>& table) {
              if (Preview) Preview->ShowCurve(slot, table);
            });
    connect(CurveCtrl.get(), &CCurveCtrl::CurveEdited, this,
            [this](int slot, const CurveState& before, bool repeat) {
              Undo->RecordEditorEdit(slot, before, CurveState::Of(*CurveCtrl->Curves[static_cast<size_t>(slot)]),
                                     repeat);
            });
    connect(CurveCtrl.get(), &CCurveCtrl::SelectionChanged, this, &CLumetraDlg::ShowSelectedPoint);
  }
  CurveCtrl->raise();
  // The editor, top left, is first in the tab order; the controls of the template that take the
  // focus follow it in their order. (Qt moves nothing after the last widget of the chain, where
  // the editor starts: it goes after the first control, then that control after it.)
  std::vector<QWidget*> chain;
  for (QWidget* control : Controls())
    if (control->focusPolicy() != Qt::NoFocus) chain.push_back(control);
  if (!chain.empty()) {
    setTabOrder(chain.front(), CurveCtrl.get());
    setTabOrder(CurveCtrl.get(), chain.front());
    for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  }
  delete PointFields;
  PointFields = nullptr;
  auto* input = ControlAs<QLineEdit>(IDC_POINT_INPUT);
  auto* output = ControlAs<QLineEdit>(IDC_POINT_OUTPUT);
  if (input && output) PointFields = new CPointFields(*CurveCtrl, *input, *output, this);
  ScrollWhenTooLarge();
  // The drop-down list has no label of its own: it is named by the group box it sits in.
  if (QWidget* channel = Control(IDC_CHANNEL)) channel->setAccessibleName(QStringLiteral("Color"));
  if (HorizontalBar) HorizontalBar->Vertical = false;
  if (VerticalBar) VerticalBar->Vertical = true;
  UpdateColorModel();
  return true;
}

void CLumetraDlg::UpdateColorModel() {
  UpdateData(true);
  const bool color = ColorModel == 1;
  // No item chosen counts as the first ("RED").
  if (color && SeparateColors && (Channel < 0 || Channel > 2)) Channel = 0;
  EnableControl(IDC_SEPARATE, color);
  EnableControl(IDC_CHANNEL, color && SeparateColors);
  CurveCtrl->ActiveCurve = !color ? kCurveSlotGray : SeparateColors ? kCurveSlotRed + Channel : kCurveSlotRgb;
  CurveCtrl->update();
  for (CSideBar* bar : {VerticalBar.data(), HorizontalBar.data()}) {
    if (!bar) continue;
    bar->CurveIndex = CurveCtrl->ActiveCurve;
    bar->update();
  }
  if (Preview) {
    const std::string& path = color ? CurveCtrl->ColorPatternPath : CurveCtrl->GrayPatternPath;
    if (path.empty()) Preview->LoadPatternResource(color ? IDB_COLOR_PATTERN : IDB_GRAY_PATTERN);
    else Preview->LoadPatternFile(path);
    Preview->update();
  }
  // Screen readers name the editor by the curve it shows.
  CurveCtrl->UpdateAccessibleText();
  Undo->SetActiveSlot(CurveCtrl->ActiveCurve);
  ShowSelectedPoint();
  UpdateData(false);
}

void CLumetraDlg::Record(int slot, const CurveState& before, const QString& what) {
  Undo->Record(slot, before, CurveState::Of(*CurveCtrl->Curves[static_cast<size_t>(slot)]), what);
}

void CLumetraDlg::ShowCurveState(int slot, const CurveState& state) {
  if (slot < 0 || slot >= static_cast<int>(CurveCtrl->Curves.size())) return;
  state.ApplyTo(*CurveCtrl->Curves[static_cast<size_t>(slot)]);
  if (slot == CurveCtrl->ActiveCurve) {
    ShowChangedCurve();
  } else {
    CurveCtrl->update();
  }
}

void CLumetraDlg::ShowChangedCurve() {
  CurveCtrl->update();  // the editor repaints; the preview follows
  CurveCtrl->UpdateAccessibleText();
  ShowSelectedPoint();
}

bool CLumetraDlg::UndoEdit() {
  if (CurveCtrl->MouseMode != CCurveCtrl::Idle) return false;  // not in the middle of a drag
  return Undo->Undo();
}

bool CLumetraDlg::RedoEdit() {
  if (CurveCtrl->MouseMode != CCurveCtrl::Idle) return false;
  return Undo->Redo();
}

void CLumetraDlg::ShowSelectedPoint() {
  if (PointFields) PointFields->Show();
  const CCurve* curve = CurveCtrl ? CurveCtrl->Active() : nullptr;
  const QString note = curve ? QString::fromStdString(FallingNote(*curve)) : QString();
  if (ControlText(IDC_CURVE_NOTE) != note) SetControlText(IDC_CURVE_NOTE, note);
}

void CLumetraDlg::OnReset() {
  UpdateData(true);
  if (CCurve* curve = CurveCtrl->Active()) {
    const CurveState before = CurveState::Of(*curve);
    curve->Reset();
    Record(CurveCtrl->ActiveCurve, before, QStringLiteral("Reset"));
  }
  ShowChangedCurve();
  UpdateData(false);
}

void CLumetraDlg::OnLoad() {
  UpdateData(true);
  CLoadCurvesDlg dlg(this);
  if (dlg.DoModal() == uikit::kIdOk) {
    for (int slot = 0; slot < kCurveSlotCount; ++slot) {
      if (!dlg.Use(slot)) continue;
      CCurve& curve = *CurveCtrl->Curves[static_cast<size_t>(slot)];
      const CurveState before = CurveState::Of(curve);
      if (LoadGraduationFile(curve, dlg.File(slot))) {
        Record(slot, before, QStringLiteral("Load"));
        Undo->MarkSaved(slot);
      } else {
        uikit::MessageBox(kLoadFailed[slot], uikit::Icon::Error);
      }
    }
  }
  ShowChangedCurve();
  UpdateData(false);
}

void CLumetraDlg::OnSave() {
  UpdateData(true);
  SaveCurves({});
  CurveCtrl->update();
  UpdateData(false);
}

bool CLumetraDlg::SaveCurves(const std::vector<int>& ticked) {
  CSaveCurvesDlg dlg(this);
  for (int slot : ticked) dlg.Use(slot) = true;
  dlg.UseForPrinter = [this](const std::vector<int>& used) {
    if (!UseCurvesForPrinter(CurveCtrl->Curves, used, this)) return false;
    for (int slot : used) Undo->MarkSaved(slot);
    return true;
  };
  const int result = dlg.DoModal();
  if (result == CSaveCurvesDlg::kUsedForPrinter) return true;
  if (result != uikit::kIdOk) return false;
  bool saved = true;
  for (int slot = 0; slot < kCurveSlotCount; ++slot) {
    if (!dlg.Use(slot)) continue;
    if (SaveGraduationFile(*CurveCtrl->Curves[static_cast<size_t>(slot)], dlg.File(slot))) {
      Undo->MarkSaved(slot);
    } else {
      uikit::MessageBox(kSaveFailed[slot], uikit::Icon::Error);
      saved = false;
    }
  }
  return saved;
}

std::vector<int> CLumetraDlg::ChangedSlots() const {
  std::vector<int> changed;
  for (int slot = 0; slot < kCurveSlotCount; ++slot)
    if (Undo->Changed(slot)) changed.push_back(slot);
  return changed;
}

bool CLumetraDlg::MayClose() {
  const std::vector<int> changed = ChangedSlots();
  if (changed.empty()) return true;
  switch (uikit::MessageBox(kSaveChangedQuestion, uikit::Icon::Exclamation,
                            uikit::Buttons::SaveDiscardCancel)) {
    case uikit::Answer::Save: return SaveCurves(changed);
    case uikit::Answer::Discard: return true;
    default: return false;
  }
}

void CLumetraDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (MayClose()) EndDialog(uikit::kIdOk);
}

void CLumetraDlg::OnCancel() {
  if (MayClose()) EndDialog(uikit::kIdCancel);
}

void CLumetraDlg::OnCalibrate() {
  UpdateData(true);
  CCurveCtrl& ctrl = *CurveCtrl;
  if (ctrl.ActiveCurve >= 0 && ctrl.ActiveCurve < static_cast<int32_t>(ctrl.Curves.size())) {
    CCurve& curve = *ctrl.Curves[static_cast<size_t>(ctrl.ActiveCurve)];
    const CurveState before = CurveState::Of(curve);
    CCalibrateDlg dlg(curve, this);
    dlg.Entries = CalibrationEntries;
    const bool applied = dlg.DoModal() == uikit::kIdOk;
    CalibrationEntries = dlg.Entries;  // what was entered stays for the next opening
    if (applied) {
      Record(ctrl.ActiveCurve, before, QStringLiteral("Calibrate"));
      ShowChangedCurve();
    }
  }
  UpdateData(false);
}

void CLumetraDlg::OnOptions() {
  UpdateData(true);
  CCurveCtrl& ctrl = *CurveCtrl;
  COptionsDlg dlg(this);
  dlg.GridDistance = ctrl.GridDistance;
  dlg.GridColor = ctrl.GridColor;
  dlg.BackgroundColor = ctrl.BackgroundColor;
  // Pointers to the dialog's colour fields in slot order, so the same index copies each curve's
  // colour in before the dialog and out after OK. A changed order would swap colours between
  // curves.
  uint32_t* curveColors[kCurveSlotCount] = {&dlg.GrayCurveColor, &dlg.ColorCurveColor, &dlg.RedCurveColor,
                                            &dlg.GreenCurveColor, &dlg.BlueCurveColor};
  for (int slot = 0; slot < kCurveSlotCount; ++slot) *curveColors[slot] = ctrl.Curves[static_cast<size_t>(slot)]->Color;
  dlg.GrayPatternPath = ctrl.GrayPatternPath;
  dlg.ColorPatternPath = ctrl.ColorPatternPath;
  // On cancel nothing is copied back, and the editor keeps its settings.
  if (dlg.DoModal() == uikit::kIdOk) {
    ctrl.GridDistance = dlg.GridDistance;
    ctrl.GridColor = dlg.GridColor;
    ctrl.BackgroundColor = dlg.BackgroundColor;
    for (int slot = 0; slot < kCurveSlotCount; ++slot) ctrl.Curves[static_cast<size_t>(slot)]->Color = *curveColors[slot];
    ctrl.GrayPatternPath = dlg.GrayPatternPath;
    ctrl.ColorPatternPath = dlg.ColorPatternPath;
    // Repaints the editor with the new grid and colours and reloads the pattern from the possibly
    // changed path.
    UpdateColorModel();
  }
  UpdateData(false);
}

void CLumetraDlg::OnAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

// The menu of the dialog's own background; a request from the keyboard shows it wherever
// the focus is. The curve editor keeps its right button for removing key points.
void CLumetraDlg::OnBackgroundMenu(int controlId, const QPoint& globalPos) {
  const std::string text = LoadString(IDS_ABOUTBOX);
  if (text.empty()) return;
  const bool keyboard = globalPos == QPoint(-1, -1);
  QPoint at = globalPos;
  if (keyboard) {
    at = mapToGlobal(QPoint(12, 12));
  } else {
    if (controlId != uikit::kNoId) return;
    if (CurveCtrl && CurveCtrl->rect().contains(CurveCtrl->mapFromGlobal(globalPos))) return;
  }
  uikit::PopupMenu menu({uikit::MenuCommand(text, IDM_ABOUTBOX)});
  menu.Track(at, this);
}

// ---------------------------------------------------------------------------------------
// The window on a small screen

void CLumetraDlg::ScrollWhenTooLarge() {
  // The controls go into a content widget of the dialog's size in a scroll area that fills the
  // window, each build anew (the editor stays in it from the first); on a screen large enough
  // the window is as large as the content and nothing scrolls.
  const QSize natural = uikit::DuSize(Template().w, Template().h);
  if (!Scroll) {
    Scroll = new QScrollArea(this);
    Scroll->setFrameShape(QFrame::NoFrame);
    Scroll->setFocusPolicy(Qt::NoFocus);  // the controls in it take the focus
    Scroll->setWidgetResizable(false);
    Scroll->setWidget(new QWidget());
    Scroll->widget()->setObjectName(QStringLiteral("content"));
    // The focus moved by a mnemonic or by the program is brought into view as well as by Tab.
    connect(qApp, &QApplication::focusChanged, Scroll, [this](QWidget*, QWidget* now) {
      if (now && Scroll->widget()->isAncestorOf(now)) Scroll->ensureWidgetVisible(now, 8, 8);
    });
  }
  QWidget* content = Scroll->widget();
  content->setFixedSize(natural);
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w == Scroll || w->isWindow()) continue;
    const bool shown = !w->isHidden();
    w->setParent(content);  // keeps its place and its stacking among the others
    if (shown) w->show();
  }
  setMinimumSize(QSize(1, 1));
  setMaximumSize(natural);
  Scroll->setGeometry(rect());
  FitToScreen();
}

void CLumetraDlg::FitToScreen() {
  if (!Scroll) return;
  const QSize room = uikit::RoomOnScreen(*this);
  if (!room.isValid()) return;
  resize(Scroll->widget()->size().boundedTo(room));
  uikit::KeepOnScreen(*this);
}

void CLumetraDlg::resizeEvent(QResizeEvent* event) {
  Dialog::resizeEvent(event);
  if (Scroll) Scroll->setGeometry(rect());
}

void CLumetraDlg::showEvent(QShowEvent* event) {
  Dialog::showEvent(event);
  FitToScreen();
}

// COptionsDlg.
#include "lumetra/app/options_dlg.h"

#include "lumetra/app/color_box.h"
#include "lumetra/res/templates.h"
#include "uikit/prompts.h"

using namespace lumetra;

namespace {

// Each colour's "Set color" button and swatch, and what a screen reader says the button sets.
struct ColorRow {
  int button;
  // ShowSwatch finds a row by this id, so each swatch may appear in just one row.
  int swatch;
  const char* what;
};
// The constructor and OnInitDialog repeat these button and swatch pairs with the member each one
// edits. A new colour needs an entry in all three places, and without a row here its button gets
// no spoken description.
const ColorRow kColorRows[] = {
    {IDC_OPT_GRID_COLOR, IDC_OPT_GRID_SWATCH, "Grid line color"},
    {IDC_OPT_BACKGROUND_COLOR, IDC_OPT_BACKGROUND_SWATCH, "Background color"},
    {IDC_OPT_GRAY_CURVE_COLOR, IDC_OPT_GRAY_SWATCH, "Black & White curve color"},
    {IDC_OPT_COLOR_CURVE_COLOR, IDC_OPT_COLOR_SWATCH, "Color curve color"},
    {IDC_OPT_RED_CURVE_COLOR, IDC_OPT_RED_SWATCH, "Red curve color"},
    {IDC_OPT_GREEN_CURVE_COLOR, IDC_OPT_GREEN_SWATCH, "Green curve color"},
    {IDC_OPT_BLUE_CURVE_COLOR, IDC_OPT_BLUE_SWATCH, "Blue curve color"},
};

}  // namespace

// Each handler passes its member by reference, so the two choosers write the dialog's public
// fields directly, and the caller reads the result there.
COptionsDlg::COptionsDlg(QWidget* parent) : Dialog(lumetra::Template(IDD_OPTIONS), parent) {
  OnClicked(IDC_OPT_GRID_COLOR, [this] { ChooseColor(IDC_OPT_GRID_SWATCH, GridColor); });
  OnClicked(IDC_OPT_BACKGROUND_COLOR, [this] { ChooseColor(IDC_OPT_BACKGROUND_SWATCH, BackgroundColor); });
  OnClicked(IDC_OPT_GRAY_CURVE_COLOR, [this] { ChooseColor(IDC_OPT_GRAY_SWATCH, GrayCurveColor); });
  OnClicked(IDC_OPT_COLOR_CURVE_COLOR, [this] { ChooseColor(IDC_OPT_COLOR_SWATCH, ColorCurveColor); });
  OnClicked(IDC_OPT_RED_CURVE_COLOR, [this] { ChooseColor(IDC_OPT_RED_SWATCH, RedCurveColor); });
  OnClicked(IDC_OPT_GREEN_CURVE_COLOR, [this] { ChooseColor(IDC_OPT_GREEN_SWATCH, GreenCurveColor); });
  OnClicked(IDC_OPT_BLUE_CURVE_COLOR, [this] { ChooseColor(IDC_OPT_BLUE_SWATCH, BlueCurveColor); });
  OnClicked(IDC_OPT_GRAY_FILE_BUTTON, [this] { ChoosePattern(GrayPatternPath); });
  OnClicked(IDC_OPT_COLOR_FILE_BUTTON, [this] { ChoosePattern(ColorPatternPath); });
  OnUpDown(IDC_OPT_GRID_SPIN,
           [this](int delta) { StepMember(delta, GridDistance, 1, kMaxGridDistance, 0); });
}

// A null result means the template's control is not one this dialog builds itself; both the kind
// and the class text must match.
QWidget* COptionsDlg::CreateCustomControl(const uikit::ControlTemplate& c) {
  if (c.kind == uikit::Kind::Custom && c.text == kColorBoxClass) return new CColorBox();
  return nullptr;
}

bool COptionsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (QWidget* b = Control(IDC_OPT_GRAY_FILE_BUTTON))
    b->setAccessibleDescription(QStringLiteral("Choose the Black & White test pattern file"));
  if (QWidget* b = Control(IDC_OPT_COLOR_FILE_BUTTON))
    b->setAccessibleDescription(QStringLiteral("Choose the Color test pattern file"));
  // DoDataExchange carries no colours, so the swatches are filled here from the members. The
  // caller therefore has to set the colours before the dialog is initialised.
  ShowSwatch(IDC_OPT_GRID_SWATCH, GridColor);
  ShowSwatch(IDC_OPT_BACKGROUND_SWATCH, BackgroundColor);
  ShowSwatch(IDC_OPT_GRAY_SWATCH, GrayCurveColor);
  ShowSwatch(IDC_OPT_COLOR_SWATCH, ColorCurveColor);
  ShowSwatch(IDC_OPT_RED_SWATCH, RedCurveColor);
  ShowSwatch(IDC_OPT_GREEN_SWATCH, GreenCurveColor);
  ShowSwatch(IDC_OPT_BLUE_SWATCH, BlueCurveColor);
  return true;
}

// The paths are exchanged before the grid distance: a grid text that is not a whole number
// ends the exchange, and the typed paths must not be lost when the arrows then write the
// fields back.
void COptionsDlg::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextUtf8(IDC_OPT_GRAY_PATTERN, GrayPatternPath);
  dx.TextUtf8(IDC_OPT_COLOR_PATTERN, ColorPatternPath);
  dx.Int(IDC_OPT_GRID_DISTANCE, GridDistance);
}

// The swatch shows the colour; its button says it to a screen reader.
void COptionsDlg::ShowSwatch(int swatchId, uint32_t color) {
  // The colour box and the button are looked up separately, so a missing one does not keep the
  // other from being updated.
  if (auto* box = ControlAs<CColorBox>(swatchId)) {
    box->Color = color;
    box->update();
  }
  for (const ColorRow& row : kColorRows) {
    if (row.swatch != swatchId) continue;
    // Red sits in the lowest byte: 0x0080FF is read out as red 255, green 128, blue 0.
    if (QWidget* button = Control(row.button))
      button->setAccessibleDescription(QStringLiteral("%1, now red %2, green %3, blue %4")
                                           .arg(QString::fromLatin1(row.what))
                                           .arg(color & 0xFF)
                                           .arg((color >> 8) & 0xFF)
                                           .arg((color >> 16) & 0xFF));
  }
}

// Reads the edit fields into the members first, because the closing UpdateData(false) writes all
// of them back and would otherwise replace text typed since the last exchange. The swatch needs
// its own ShowSwatch call, as the exchange does not cover it.
void COptionsDlg::ChooseColor(int swatchId, uint32_t& field) {
  UpdateData(true);
  uint32_t chosen = 0;  // no preselected colour
  // Cancelling leaves both the member and its swatch as they were.
  if (uikit::CurrentPrompts().ChooseColor(chosen)) {
    field = chosen;
    ShowSwatch(swatchId, field);
  }
  UpdateData(false);
}

// The same read, change and write back as in ChooseColor; here the write back is also what puts
// the chosen path into its edit field.
void COptionsDlg::ChoosePattern(std::string& path) {
  UpdateData(true);
  uikit::FileRequest request;
  request.open = true;
  request.filter = "Bitmap Files (*.bmp)|*.bmp||";
  std::string chosen;
  // The prompt fills a separate string, so a cancelled choice keeps the path that was typed.
  if (uikit::CurrentPrompts().ChooseFile(request, chosen)) path = chosen;
  UpdateData(false);
}

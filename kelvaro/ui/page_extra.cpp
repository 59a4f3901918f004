#include "kelvaro/ui/page_extra.h"

#include <QString>

#include <climits>
#include <tuple>

#include "kelvaro/res/resources.h"
#include "kelvaro/server/dicom_warnings.h"
#include "kelvaro/ui/field_step.h"
#include "kelvaro/ui/field_warnings.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/key_fields.h"
#include "uikit/controls.h"
#include "uikit/text.h"

using namespace kelvaro;

namespace {

// Both texts are decoded from code page 1252 first, so that letters beyond ASCII, such as Ä and ä,
// also match without regard to case.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return uikit::FromCp1252(a).compare(uikit::FromCp1252(b), Qt::CaseInsensitive) == 0;
}

// The integer a text starts with: leading blanks and a sign allowed, digits up to the first other
// character; 0 when there is none; limited to the range of int.
int LeadingInteger(const std::string& text) {
  // For example, " +12x" gives 12, "-7.5" gives -7 and "grey" gives 0. A blank after the sign ends
  // the number, so "- 5" gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication far inside long long, however long
    // the text is. The cap is INT_MAX + 1 = 2147483648, not INT_MAX, because that is the magnitude
    // of the smallest int.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // The positive side still has to lose that extra one: "2147483648" becomes 2147483647, while
  // "-2147483648" is kept and "-9999999999" ends at the same value.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// The arrows of a density's custom number step it inside the density key's Steps.
void StepCustomDensity(uikit::Dialog& page, int id, const char* key, int& custom, int delta) {
  const config::sRange& steps = config::SettingKey(key).Steps;
  StepField(page, id, delta, custom, 1, IntEnd(steps.High), IntEnd(steps.Low));
}

}  // namespace

using X = CPage4Extra;

// The page's fields in the order of their exchange, each showing its setting as it is; the page's
// own are the two densities (a radio group and a custom number each, ExchangeDensityChoices and
// ExchangeCustomDensities) and the default page size (a list of the paper sizes).
const std::vector<sKeyField<X>>& CPage4Extra::Fields() {
  static const std::vector<sKeyField<X>> fields = KeyFields<X>({
      {"Description", IDC_EXTRA_DESCRIPTION, &X::m_Description},
      {"ImageDistance", IDC_EXTRA_IMAGE_DISTANCE, &X::m_ImageDistance, IDC_EXTRA_IMAGE_DISTANCE_ARROWS},
      {"TrimWidth", IDC_EXTRA_TRIM_WIDTH, &X::m_TrimWidth, IDC_EXTRA_TRIM_WIDTH_ARROWS},
      {"Orientation", IDC_EXTRA_ORIENTATION, &X::m_Orientation},
      OwnStep(&X::ExchangeDensityChoices),
      {"Trim", IDC_EXTRA_TRIM, &X::m_Trim},
      OwnStep(&X::ExchangeCustomDensities),
      {"IncludeLabel", IDC_EXTRA_INCLUDE_LABEL, &X::m_IncludeLabel},
      {"Text", IDC_EXTRA_LABEL_TEXT, &X::m_Text},
      {"LabelSize", IDC_EXTRA_LABEL_SIZE, &X::m_LabelSize, IDC_EXTRA_LABEL_SIZE_ARROWS},
      {"PositionX", IDC_EXTRA_POSITION_X, &X::m_PositionX, IDC_EXTRA_POSITION_X_ARROWS},
      {"PositionY", IDC_EXTRA_POSITION_Y, &X::m_PositionY, IDC_EXTRA_POSITION_Y_ARROWS},
  });
  return fields;
}

CPage4Extra::CPage4Extra() : CKelvaroPage(kelvaro::IDD_PAGE4_EXTRA) {
  for (int id : {IDC_EXTRA_BORDER_BLACK, IDC_EXTRA_BORDER_WHITE, IDC_EXTRA_BORDER_CUSTOM})
    OnClicked(id, &CPage4Extra::EnableBorderDensity);
  for (int id : {IDC_EXTRA_EMPTY_BLACK, IDC_EXTRA_EMPTY_WHITE, IDC_EXTRA_EMPTY_CUSTOM})
    OnClicked(id, &CPage4Extra::EnableEmptyImageDensity);
  ConnectKeyFields(*this, Fields());
  OnUpDown(IDC_EXTRA_CUSTOM_BORDER_ARROWS, &CPage4Extra::OnCustomBorderArrows);
  OnUpDown(IDC_EXTRA_CUSTOM_EMPTY_ARROWS, &CPage4Extra::OnCustomEmptyArrows);
  for (int id : {IDC_EXTRA_CUSTOM_BORDER, IDC_EXTRA_CUSTOM_EMPTY}) kelvaro::WarnWhenLeft(*this, id, DensityWarning);
}

void CPage4Extra::DoDataExchange(uikit::DataExchange& dx) { ExchangeKeyFields(dx, *this, Fields()); }

void CPage4Extra::ExchangeDensityChoices(uikit::DataExchange& dx) {
  dx.Radio(IDC_EXTRA_BORDER_BLACK, m_BorderDensity);
  dx.Radio(IDC_EXTRA_EMPTY_BLACK, m_EmptyImageDensity);
}

void CPage4Extra::ExchangeCustomDensities(uikit::DataExchange& dx) {
  // Read also while disabled.
  dx.Int(IDC_EXTRA_CUSTOM_BORDER, m_CustomBorderDensity);
  dx.Int(IDC_EXTRA_CUSTOM_EMPTY, m_CustomEmptyImageDensity);
  // The selection is made in OnSetActive only.
  if (dx.Saving()) dx.ComboText(IDC_EXTRA_PAGE_SIZE, m_PageSize);
}

bool CPage4Extra::OnInitDialog() {
  CKelvaroPage::OnInitDialog();
  AddTooltip({IDC_EXTRA_DESCRIPTION_LABEL, IDC_EXTRA_DESCRIPTION},
             "Description for STANDARD layout. The description only appears in the configuration file.");
  AddTooltip({IDC_EXTRA_IMAGE_DISTANCE_LABEL, IDC_EXTRA_IMAGE_DISTANCE},
             "Distance between images (image boxes), in pt, e.g. 14.17 pt = 5 mm = 0.2 inch.");
  AddTooltip({IDC_EXTRA_TRIM_WIDTH_LABEL, IDC_EXTRA_TRIM_WIDTH},
             "Width (in pt) of the trim (border) that will be printed around the images on the page");
  AddTooltip({IDC_EXTRA_PAGE_SIZE_LABEL, IDC_EXTRA_PAGE_SIZE},
             "Default Page size. Only values defined in 'Paper Layout' are available.");
  AddTooltip({IDC_EXTRA_ORIENTATION_LABEL, IDC_EXTRA_ORIENTATION},
             "Page orientation. Legal values are PORTRAIT and LANDSCAPE.");
  AddTooltip(IDC_EXTRA_BORDER_LABEL,
             "Density of the trims (borders) around the image areas. Supported values: BLACK(0), "
             "WHITE(256) or an integer number.");
  AddTooltip(IDC_EXTRA_EMPTY_LABEL,
             "Density of the background of the image areas on the page. Supported values: BLACK(0), "
             "WHITE(256) or an integer number");
  AddTooltip(IDC_EXTRA_TRIM, "Print trim (border) around the images.");
  // The custom numbers are named by what they hold; the labels before them name their groups.
  for (auto [field, arrows, name] : {std::tuple{IDC_EXTRA_CUSTOM_BORDER, IDC_EXTRA_CUSTOM_BORDER_ARROWS, "Custom border density"},
                                     std::tuple{IDC_EXTRA_CUSTOM_EMPTY, IDC_EXTRA_CUSTOM_EMPTY_ARROWS,
                                                "Custom empty image density"}}) {
    for (int id : {field, arrows})
      if (QWidget* w = Control(id)) w->setAccessibleName(QString::fromLatin1(name));
  }
  AddTooltip(IDC_EXTRA_INCLUDE_LABEL,
             "Enable the page label. A line of text is printed on each page using the font 'Helvetica'.");
  AddTooltip({IDC_EXTRA_LABEL_TEXT_LABEL, IDC_EXTRA_LABEL_TEXT}, "The text of the page label line.");
  AddTooltip({IDC_EXTRA_LABEL_SIZE_LABEL, IDC_EXTRA_LABEL_SIZE}, "The size of the font in pt.");
  AddTooltip({IDC_EXTRA_POSITION_X_LABEL, IDC_EXTRA_POSITION_X},
             "The horizontal position of the label. The value 0 starts at the left border of the page.");
  AddTooltip({IDC_EXTRA_POSITION_Y_LABEL, IDC_EXTRA_POSITION_Y},
             "The vertical position of the label. The value 0 starts at the bottom of the page.");
  return true;
}

void CPage4Extra::FillPageSizes(const sConfiguration& c) {
  uikit::DropDownList* list = Combo(IDC_EXTRA_PAGE_SIZE);
  if (!list) return;
  list->ResetContent();
  // The paper size named exactly so; without one, the last of those that match ignoring case. A
  // visit must not turn "A4" into "a4" when both exist.
  int exact = -1;
  int ignoringCase = -1;
  for (const sPaper& paper : c.PaperSizes) {
    const int index = list->AddString(paper.Name);
    if (exact < 0 && paper.Name == c.Layout.PageSize) exact = index;
    if (SameIgnoringCase(paper.Name, c.Layout.PageSize)) ignoringCase = index;
  }
  list->SetCurSel(exact >= 0 ? exact : ignoringCase);
}

// For BLACK and WHITE the custom number is left untouched, so its field keeps the number it had.
void CPage4Extra::ChooseDensity(const std::string& text, int& choice, int& custom) {
  if (SameIgnoringCase(text, "BLACK")) {
    choice = kDensityBlack;
  } else if (SameIgnoringCase(text, "WHITE")) {
    choice = kDensityWhite;
  } else {
    choice = kDensityCustom;
    // A text that is neither word counts as a number: "150" gives Custom with 150, "grey" gives
    // Custom with 0. "256" also stays Custom and is saved as "256", not as WHITE.
    custom = LeadingInteger(text);
  }
}

// A choice that is neither White nor Custom, including no button at all, gives BLACK. Saving also
// normalises the text: "white" is written back as "WHITE" and "150 x" as "150".
std::string CPage4Extra::DensityText(int choice, int custom) {
  if (choice == kDensityWhite) return "WHITE";
  if (choice == kDensityCustom) return std::to_string(custom);
  return "BLACK";
}

bool CPage4Extra::OnSetActive() {
  CKelvaroPage::OnSetActive();
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return true;
  const sConfiguration& c = sheet->Configuration;

  FillPageSizes(c);
  UpdateData(false);
  UpdateData(true);  // the page-size member takes the selected item's text

  LoadKeyFields(*this, Fields(), c);
  UpdateData(false);

  ChooseDensity(c.Layout.BorderDensity, m_BorderDensity, m_CustomBorderDensity);
  ChooseDensity(c.Layout.EmptyImageDensity, m_EmptyImageDensity, m_CustomEmptyImageDensity);
  UpdateData(false);
  EnableBorderDensity();
  EnableEmptyImageDensity();
  return true;
}

bool CPage4Extra::OnKillActive() {
  // A field that cannot be read has shown its message: the page stays, the model is unchanged.
  if (!UpdateData(true)) return false;
  if (CKelvaro* sheet = KelvaroSheet()) {
    sConfiguration& c = sheet->Configuration;
    StoreKeyFields(*this, Fields(), c);
    c.Layout.PageSize = m_PageSize;
    c.Layout.BorderDensity = DensityText(m_BorderDensity, m_CustomBorderDensity);
    c.Layout.EmptyImageDensity = DensityText(m_EmptyImageDensity, m_CustomEmptyImageDensity);
  }
  return CKelvaroPage::OnKillActive();
}

// The custom number and its arrows are enabled exactly while Custom is chosen. The choice is
// taken from the buttons themselves, so a click never rewrites the other fields.
void CPage4Extra::EnableBorderDensity() {
  bool custom = IsChecked(IDC_EXTRA_BORDER_CUSTOM) == 1;
  EnableControl(IDC_EXTRA_CUSTOM_BORDER, custom);
  EnableControl(IDC_EXTRA_CUSTOM_BORDER_ARROWS, custom);
}

void CPage4Extra::EnableEmptyImageDensity() {
  bool custom = IsChecked(IDC_EXTRA_EMPTY_CUSTOM) == 1;
  EnableControl(IDC_EXTRA_CUSTOM_EMPTY, custom);
  EnableControl(IDC_EXTRA_CUSTOM_EMPTY_ARROWS, custom);
}

void CPage4Extra::OnCustomBorderArrows(int delta) {
  StepCustomDensity(*this, IDC_EXTRA_CUSTOM_BORDER, "BorderDensity", m_CustomBorderDensity, delta);
}
void CPage4Extra::OnCustomEmptyArrows(int delta) {
  StepCustomDensity(*this, IDC_EXTRA_CUSTOM_EMPTY, "EmptyImageDensity", m_CustomEmptyImageDensity, delta);
}

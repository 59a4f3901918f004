#include "kelvaro/ui/page_extra.h"

#include <QString>

#include <climits>
#include <limits>
#include <tuple>

#include "kelvaro/res/resources.h"
#include "kelvaro/server/dicom_warnings.h"
#include "kelvaro/ui/field_step.h"
#include "kelvaro/ui/field_warnings.h"
#include "kelvaro/ui/kelvaro.h"
#include "uikit/controls.h"
#include "uikit/text.h"

using namespace kelvaro;

namespace {

int Ticked(bool on) { return on ? 1 : 0; }
bool IsTicked(int state) { return state == 1; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return uikit::FromCp1252(a).compare(uikit::FromCp1252(b), Qt::CaseInsensitive) == 0;
}

// The integer a text starts with: leading blanks and a sign allowed, digits up to the first other
// character; 0 when there is none; limited to the range of int.
int LeadingInteger(const std::string& text) {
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
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

CPage4Extra::CPage4Extra() : CKelvaroPage(kelvaro::IDD_PAGE4_EXTRA) {
  for (int id : {IDC_EXTRA_BORDER_BLACK, IDC_EXTRA_BORDER_WHITE, IDC_EXTRA_BORDER_CUSTOM})
    OnClicked(id, &CPage4Extra::EnableBorderDensity);
  for (int id : {IDC_EXTRA_EMPTY_BLACK, IDC_EXTRA_EMPTY_WHITE, IDC_EXTRA_EMPTY_CUSTOM})
    OnClicked(id, &CPage4Extra::EnableEmptyImageDensity);
  OnUpDown(IDC_EXTRA_IMAGE_DISTANCE_ARROWS, &CPage4Extra::OnImageDistanceArrows);
  OnUpDown(IDC_EXTRA_TRIM_WIDTH_ARROWS, &CPage4Extra::OnTrimWidthArrows);
  OnUpDown(IDC_EXTRA_CUSTOM_BORDER_ARROWS, &CPage4Extra::OnCustomBorderArrows);
  OnUpDown(IDC_EXTRA_CUSTOM_EMPTY_ARROWS, &CPage4Extra::OnCustomEmptyArrows);
  OnUpDown(IDC_EXTRA_LABEL_SIZE_ARROWS, &CPage4Extra::OnLabelSizeArrows);
  OnUpDown(IDC_EXTRA_POSITION_X_ARROWS, &CPage4Extra::OnPositionXArrows);
  OnUpDown(IDC_EXTRA_POSITION_Y_ARROWS, &CPage4Extra::OnPositionYArrows);
  WarnOutsideWhenLeft(*this, IDC_EXTRA_IMAGE_DISTANCE, "the image distance", kImageDistanceMin, kImageDistanceMax);
  WarnOutsideWhenLeft(*this, IDC_EXTRA_LABEL_SIZE, "the font size", kLabelSizeMin, kLabelSizeMax);
  for (int id : {IDC_EXTRA_CUSTOM_BORDER, IDC_EXTRA_CUSTOM_EMPTY}) kelvaro::WarnWhenLeft(*this, id, DensityWarning);
}

void CPage4Extra::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_EXTRA_DESCRIPTION, m_Description);
  dx.Real(IDC_EXTRA_IMAGE_DISTANCE, m_ImageDistance);
  dx.Real(IDC_EXTRA_TRIM_WIDTH, m_TrimWidth);
  dx.ComboIndex(IDC_EXTRA_ORIENTATION, m_Orientation);
  dx.Radio(IDC_EXTRA_BORDER_BLACK, m_BorderDensity);
  dx.Radio(IDC_EXTRA_EMPTY_BLACK, m_EmptyImageDensity);
  dx.Check(IDC_EXTRA_TRIM, m_Trim);
  // Read also while disabled.
  dx.Int(IDC_EXTRA_CUSTOM_BORDER, m_CustomBorderDensity);
  dx.Int(IDC_EXTRA_CUSTOM_EMPTY, m_CustomEmptyImageDensity);
  // The selection is made in OnSetActive only.
  if (dx.Saving()) dx.ComboText(IDC_EXTRA_PAGE_SIZE, m_PageSize);
  dx.Check(IDC_EXTRA_INCLUDE_LABEL, m_IncludeLabel);
  dx.TextCp1252(IDC_EXTRA_LABEL_TEXT, m_Text);
  dx.Int(IDC_EXTRA_LABEL_SIZE, m_LabelSize);
  dx.Int(IDC_EXTRA_POSITION_X, m_PositionX);
  dx.Int(IDC_EXTRA_POSITION_Y, m_PositionY);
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

void CPage4Extra::ChooseDensity(const std::string& text, int& choice, int& custom) {
  if (SameIgnoringCase(text, "BLACK")) {
    choice = kDensityBlack;
  } else if (SameIgnoringCase(text, "WHITE")) {
    choice = kDensityWhite;
  } else {
    choice = kDensityCustom;
    custom = LeadingInteger(text);
  }
}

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

  m_Description = c.Layout.Description;
  m_ImageDistance = c.Layout.ImageDistance;
  m_TrimWidth = c.Layout.TrimWidth;
  m_Trim = Ticked(c.Layout.Trim);
  m_Orientation = c.Layout.Orientation;
  m_IncludeLabel = Ticked(c.IncludeLabel);
  m_Text = c.Text;
  m_PositionX = c.PositionX;
  m_PositionY = c.PositionY;
  m_LabelSize = c.LabelSize;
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
    c.Layout.Description = m_Description;
    c.Layout.ImageDistance = m_ImageDistance;
    c.Layout.TrimWidth = m_TrimWidth;
    c.Layout.PageSize = m_PageSize;
    c.Layout.Orientation = m_Orientation;
    c.Layout.BorderDensity = DensityText(m_BorderDensity, m_CustomBorderDensity);
    c.Layout.EmptyImageDensity = DensityText(m_EmptyImageDensity, m_CustomEmptyImageDensity);
    c.Layout.Trim = IsTicked(m_Trim);
    c.IncludeLabel = IsTicked(m_IncludeLabel);
    c.LabelSize = m_LabelSize;
    c.PositionX = m_PositionX;
    c.PositionY = m_PositionY;
    c.Text = m_Text;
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

void CPage4Extra::OnImageDistanceArrows(int delta) {
  StepField(*this, IDC_EXTRA_IMAGE_DISTANCE, delta, m_ImageDistance, 0.01, kImageDistanceMax, kImageDistanceMin);
}
void CPage4Extra::OnTrimWidthArrows(int delta) {
  StepField(*this, IDC_EXTRA_TRIM_WIDTH, delta, m_TrimWidth, 0.01, std::numeric_limits<double>::infinity(),
            kTrimWidthMin);
}
void CPage4Extra::OnCustomBorderArrows(int delta) {
  StepField(*this, IDC_EXTRA_CUSTOM_BORDER, delta, m_CustomBorderDensity, 1, kDensityMax, kDensityMin);
}
void CPage4Extra::OnCustomEmptyArrows(int delta) {
  StepField(*this, IDC_EXTRA_CUSTOM_EMPTY, delta, m_CustomEmptyImageDensity, 1, kDensityMax, kDensityMin);
}
void CPage4Extra::OnLabelSizeArrows(int delta) {
  StepField(*this, IDC_EXTRA_LABEL_SIZE, delta, m_LabelSize, 1, kLabelSizeMax, kLabelSizeMin);
}
void CPage4Extra::OnPositionXArrows(int delta) {
  StepField(*this, IDC_EXTRA_POSITION_X, delta, m_PositionX, 1, kPositionMax, kPositionMin);
}
void CPage4Extra::OnPositionYArrows(int delta) {
  StepField(*this, IDC_EXTRA_POSITION_Y, delta, m_PositionY, 1, kPositionMax, kPositionMin);
}

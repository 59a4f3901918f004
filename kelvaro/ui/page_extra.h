// The Additional Settings page: the STANDARD layout and the page label.
#pragma once

#include <string>

#include "kelvaro/ui/kelvaro_page.h"

struct sConfiguration;

class CPage4Extra : public CKelvaroPage {
  Q_OBJECT
 public:
  // Control ids of template 132.
  enum : int {
    IDC_DESCRIPTION = 1007,
    IDC_IMAGE_DISTANCE = 1008,
    IDC_TRIM_WIDTH = 1009,
    IDC_LABEL_SIZE = 1010,
    IDC_CUSTOM_BORDER = 1011,
    IDC_CUSTOM_EMPTY = 1012,
    IDC_POSITION_X = 1013,
    IDC_POSITION_Y = 1014,
    IDC_LABEL_TEXT = 1017,
    IDC_TRIM = 1018,
    IDC_INCLUDE_LABEL = 1019,
    IDC_ORIENTATION = 1029,
    IDC_CUSTOM_BORDER_ARROWS = 1031,
    IDC_TRIM_WIDTH_ARROWS = 1032,
    IDC_LABEL_SIZE_ARROWS = 1033,
    IDC_IMAGE_DISTANCE_ARROWS = 1034,
    IDC_BORDER_BLACK = 1035,
    IDC_BORDER_WHITE = 1036,
    IDC_BORDER_CUSTOM = 1037,
    IDC_CUSTOM_EMPTY_ARROWS = 1038,
    IDC_EMPTY_BLACK = 1039,
    IDC_EMPTY_WHITE = 1040,
    IDC_EMPTY_CUSTOM = 1041,
    IDC_PAGE_SIZE = 1042,
    IDC_POSITION_X_ARROWS = 1043,
    IDC_POSITION_Y_ARROWS = 1044,
    IDC_DESCRIPTION_LABEL = 1069,
    IDC_IMAGE_DISTANCE_LABEL = 1070,
    IDC_TRIM_WIDTH_LABEL = 1071,
    IDC_PAGE_SIZE_LABEL = 1073,
    IDC_ORIENTATION_LABEL = 1074,
    IDC_BORDER_LABEL = 1075,
    IDC_EMPTY_LABEL = 1076,
    IDC_LABEL_TEXT_LABEL = 1094,
    IDC_LABEL_SIZE_LABEL = 1095,
    IDC_POSITION_X_LABEL = 1096,
    IDC_POSITION_Y_LABEL = 1097,
  };
  // The choices of a density radio group.
  enum : int { kDensityBlack = 0, kDensityWhite = 1, kDensityCustom = 2 };

  CPage4Extra();

  void DoDataExchange(uikit::DataExchange& dx) override;
  bool OnInitDialog() override;
  // Rebuilds the default page size list from the paper sizes, loads the members from the model
  // and shows them.
  bool OnSetActive() override;
  // Reads the controls with their checks and stores the members into the model; a field that
  // cannot be read keeps the page.
  bool OnKillActive() override;

  // The value members, one per control (check boxes: 1 ticked; radio groups: the choice).
  std::string m_Description;
  double m_ImageDistance = 0;
  double m_TrimWidth = 0;
  std::string m_PageSize;  // the selected item's text, empty when none
  int m_Orientation = 0;
  int m_BorderDensity = 0;
  int m_CustomBorderDensity = 0;  // kept between activations while the model says BLACK or WHITE
  int m_EmptyImageDensity = 0;
  int m_CustomEmptyImageDensity = 0;
  int m_Trim = 0;
  int m_IncludeLabel = 0;
  std::string m_Text;
  int m_LabelSize = 0;
  int m_PositionX = 0;
  int m_PositionY = 0;

 private:
  void FillPageSizes(const sConfiguration& c);
  // Chooses Black, White or Custom for a density text of the model.
  static void ChooseDensity(const std::string& text, int& choice, int& custom);
  static std::string DensityText(int choice, int custom);
  void EnableBorderDensity();
  void EnableEmptyImageDensity();

  void OnImageDistanceArrows(int delta);
  void OnTrimWidthArrows(int delta);
  void OnCustomBorderArrows(int delta);
  void OnCustomEmptyArrows(int delta);
  void OnLabelSizeArrows(int delta);
  void OnPositionXArrows(int delta);
  void OnPositionYArrows(int delta);
};

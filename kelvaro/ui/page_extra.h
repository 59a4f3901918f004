// The Additional Settings page: the STANDARD layout and the page label.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/ui/kelvaro_page.h"

struct sConfiguration;
namespace kelvaro {
template <class Page>
struct sKeyField;
}

class CPage4Extra : public CKelvaroPage {
  Q_OBJECT
 public:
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
  // The fields in the order of their exchange, bound to their settings.
  static const std::vector<kelvaro::sKeyField<CPage4Extra>>& Fields();
  // The exchanges of the page's own, in their places among the fields: the two radio groups; the
  // two custom numbers and the default page size.
  void ExchangeDensityChoices(uikit::DataExchange& dx);
  void ExchangeCustomDensities(uikit::DataExchange& dx);
  void FillPageSizes(const sConfiguration& c);
  // Chooses Black, White or Custom for a density text of the model.
  static void ChooseDensity(const std::string& text, int& choice, int& custom);
  static std::string DensityText(int choice, int custom);
  void EnableBorderDensity();
  void EnableEmptyImageDensity();

  void OnCustomBorderArrows(int delta);
  void OnCustomEmptyArrows(int delta);
};

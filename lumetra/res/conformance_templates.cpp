#include "lumetra/res/conformance_resources.h"

namespace lumetra {

using namespace uikit;

DialogTemplate ConformanceTemplate() {
  DialogTemplate t(IDD_CONFORMANCE, "Conformance", 400, 306);
  std::vector<ControlTemplate>& c = t.controls;

  // Top: the deviation of each interval from the mean, the verdict and what was judged.
  c.push_back(Custom(IDC_CONF_PLOT, "ConformancePlot", 7, 7, 386, 120, kBorder | kNoTabStop));
  c.push_back(Static(IDC_CONF_VERDICT, "", 7, 131, 386, 18));
  c.push_back(Static(IDC_CONF_SUMMARY, "", 7, 151, 386, 18));

  // The tolerance, then the intervals and the levels side by side.
  c.push_back(Static(kNoId, "Tolerance (\xC2\xB1 % of the mean):", 7, 175, 100, 8));
  c.push_back(Edit(IDC_CONF_TOLERANCE, 109, 173, 30, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Intervals:", 7, 191, 100, 8));
  c.push_back(ReportListView(IDC_CONF_INTERVALS, 7, 201, 212, 80, kBorder | kFullRowSelect));
  c.push_back(Static(kNoId, "Levels:", 225, 191, 100, 8));
  c.push_back(ReportListView(IDC_CONF_LEVELS, 225, 201, 168, 80, kBorder | kFullRowSelect));

  c.push_back(DefPushButton(kIdOk, "Close", 343, 287, 50, 14));
  return t;
}

void RegisterConformanceResources(Module& module) { module.AddDialog(ConformanceTemplate()); }

}  // namespace lumetra

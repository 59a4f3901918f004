// The text-fit check: does every text of a built dialog fit its control?
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace uikit {

struct TextFitProblem {
  int id;               // control id (-1 for controls without one)
  std::string text;     // UTF-8
  std::string what;     // e.g. "needs 214 x 13 px, has 208 x 13"
};

// Checks static texts (wrapped as drawn), buttons, check boxes, radio buttons, group box titles
// and drop-down items of a built dialog or page against their rectangles in the dialog font.
std::vector<TextFitProblem> CheckTextFit(QWidget& dialog);
std::string Describe(const std::vector<TextFitProblem>& problems);

}  // namespace uikit

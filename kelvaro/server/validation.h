// The check of a configuration before it is saved: the five errors that keep the
// print server from working. A pure function of the model; showing the result and
// switching pages is the main sheet's business.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"

// Page indexes of the main sheet.
enum eKelvaroPage {
  kPageStart = 0,
  kPagePrinter = 1,
  kPagePaper = 2,
  kPageDicom = 3,
  kPageExtra = 4,
};

struct sValidationResult {
  std::vector<std::string> Errors;  // the error lines, each ending with "\n", in check order
  int FirstErrorPage = -1;          // the page of the first error; -1 when there is none

  bool HasErrors() const { return !Errors.empty(); }
};

// Runs the five checks in their fixed order.
sValidationResult ValidateConfiguration(const sConfiguration& configuration);

// The text of the question shown when the check found errors.
std::string ValidationQuestion(const sValidationResult& result);

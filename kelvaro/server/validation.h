// The check of a configuration before it is saved: the five errors that keep the
// print server from working. A pure function of the model; showing the result and
// switching pages is the main sheet's business.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"

// The five checks, in their order.
enum class eConfigError {
  None,
  NoPrinter,
  NoPaperSize,
  NoPrintClass,
  NoServerAETitle,
  NoStandardPageSize,
};

struct sValidationResult {
  std::vector<std::string> Errors;  // the error lines, each ending with "\n", in check order
  std::vector<eConfigError> Kinds;  // the check behind each line of Errors
  eConfigError FirstError = eConfigError::None;  // the first check that failed

  bool HasErrors() const { return !Errors.empty(); }
};

// Runs the five checks in their fixed order.
sValidationResult ValidateConfiguration(const sConfiguration& configuration);

// The text of the question shown when the check found errors.
std::string ValidationQuestion(const sValidationResult& result);

/*
 * Checks a configuration before it is saved and words the question asked when it fails. No check
 * stops the others, so one pass collects all failures and the question can list them together.
 */
#include "kelvaro/server/validation.h"

sValidationResult ValidateConfiguration(const sConfiguration& configuration) {
  sValidationResult result;
  // Errors and Kinds grow in step, so one index names the same failure in both. FirstError keeps
  // the earliest, from which the sheet picks the page to open.
  auto fail = [&result](const char* line, eConfigError error) {
    result.Errors.emplace_back(line);
    result.Kinds.push_back(error);
    if (result.FirstError == eConfigError::None) result.FirstError = error;
  };

  if (configuration.Printers.IsEmpty()) fail("No printer configured.\n", eConfigError::NoPrinter);
  if (configuration.PaperSizes.IsEmpty()) fail("No paper size configured.\n", eConfigError::NoPaperSize);
  // One of the two classes is enough.
  if (!configuration.BasicColorMetaSOPClass && !configuration.BasicGrayscaleMetaSOPClass) {
    fail("No print class (BasicColorMetaSOP or BasicGrayscaleMetaSOP) configured.\n", eConfigError::NoPrintClass);
  }
  if (configuration.ServerAETitle.empty()) fail("No server AE title defined.\n", eConfigError::NoServerAETitle);
  // The default page size must name a paper size exactly (case-sensitive, untrimmed).
  const std::string& pageSize = configuration.Layout.PageSize;
  // An empty name fails even if a paper size without a name exists.
  if (pageSize.empty() || !configuration.PaperSizes.ContainsName(pageSize)) {
    fail("No valid paper size defined for [STANDARD] layout.\n", eConfigError::NoStandardPageSize);
  }
  return result;
}

std::string ValidationQuestion(const sValidationResult& result) {
  std::string text =
      "There are errors in the configuration. The server will not work properly.\n\n"
      "ERRORS:\n\n";
  // No separator is added, since each line brings its own line break.
  for (const std::string& line : result.Errors) text += line;
  text += "\n\nDo you want to save and exit without any correction?";
  return text;
}

/*
 * Tests printer, paper size and header entries field by field and appends a sentence for each
 * problem to the caller's list, so one pass can report several problems of an entry. The list is
 * added to and not cleared. Paper sizes and headers share one rule for names, and the graduation
 * checks walk the table kGraduationFiles, so a row added there is covered without a change here.
 */
#include "kelvaro/cli/record_checks.h"

#include <cstring>

#include "kelvaro/server/config_warnings.h"

namespace kelvaro::cli {

const char* const kChannelWithColorMessage =
    "cannot be YES while UseColorGraduation is YES (the color graduation applies to red, green and blue)";

void CheckPrinter(const sPrinter& p, const std::string& shown, std::vector<std::string>& errors) {
  if (p.Description.empty() || p.PrinterAETitle.empty() || p.PrinterAddress.empty() || p.PrinterQueue.empty()) {
    errors.push_back(shown + ": Fill out all fields. (Description, PrinterAETitle, PrinterAddress and "
                             "PrinterQueue must not be empty)");
  }
  // Use and File are pointers to members, so p.*g.Use reads this row's switch in p. An empty file
  // name is a problem only while its switch is on.
  for (const sGraduationFile& g : kGraduationFiles) {
    // "Gray graduation file is empty."
    if (p.*g.Use && (p.*g.File).empty()) errors.push_back(shown + ": " + WarningSentence(std::string(g.What) + " is empty"));
  }
}

void CheckPaper(const sPaper& p, const std::string& shown, std::vector<std::string>& errors, const sContext& ctx) {
  if (p.Name.empty()) {
    errors.push_back(shown + ": No title for paper size defined. Fill in a proper title that is available at your "
                             "printing client, i.e. '14INX17IN'.");
  }
  // An empty name passes this test, so it gets the title message above and no second one.
  const std::string problem = SectionNameProblem(p.Name);
  if (!problem.empty()) errors.push_back(shown + ": the name " + problem);
  if (p.SizeX == 0 || p.SizeY == 0) {
    errors.push_back(shown + ": No proper page size defined. A Page can not have the width or height defined "
                             "with 0.");
  }
  if (p.PaperLabel.empty() && errors.empty()) {
    ctx.Warn(shown + ": No proper paper label defined. The selection of the correct paper tray of the printer "
                     "might fail.");
  }
}

void CheckHeader(const sHeader& h, const std::string& shown, std::vector<std::string>& errors) {
  // Only the characters are judged here: an empty header name adds no error.
  const std::string problem = SectionNameProblem(h.Name);
  if (!problem.empty()) errors.push_back(shown + ": the name " + problem);
}

std::string SectionNameProblem(const std::string& name) {
  // A '[' counts only in first place: "A[1" passes, "[A" and "A]" do not.
  if (name.find(']') != std::string::npos || (!name.empty() && name[0] == '[')) {
    return "cannot hold ']' or begin with '[': it heads its section of the file as [NAME], and would not be read "
           "back as it is";
  }
  return std::string();
}

bool IsChannelSwitch(const char* name) {
  // The comparison is case-sensitive, and a row without Channel does not match even when its key
  // is the name asked for.
  for (const sGraduationFile& g : kGraduationFiles) {
    if (g.Channel && std::strcmp(g.UseKey, name) == 0) return true;
  }
  return false;
}

}  // namespace kelvaro::cli

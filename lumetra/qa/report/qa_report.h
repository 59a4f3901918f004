// The PDF report of a printer's tests for the site's QA binder: the printer, its tolerances and
// baseline, a plot of the tracked densities over time against their tolerance bands, and a table
// of every record (date, kind, verdict, deviations). Drawn with Qt's PDF writer; needs no
// display (without a Qt application it makes one on the offscreen platform).
#pragma once

#include <string>
#include <vector>

#include "lumetra/qa/qa_records.h"

namespace lumetra::qa {

struct ReportInput {
  std::string printer;
  std::string database;     // the file's name, as shown
  std::string generatedAt;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::vector<Record> records;  // oldest first
  Tolerances tolerances;
};

// The PDF's bytes (A4 pages); false, with error, when it cannot be drawn.
bool MakeReportPdf(const ReportInput& input, std::string& pdf, std::string& error);

}  // namespace lumetra::qa

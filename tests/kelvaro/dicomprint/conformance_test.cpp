// The DICOM Conformance Statement (docs/dicom-conformance.md) against the program: the attributes
// its tables list for each step of the test print are exactly those the test print sends, as it
// recorded them while printing through the toolkit's print service in every variant (plain, and
// with every option), and the terms it names are the program's own.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/dicomprint/test_print.h"
#include "tests/support/files.h"
#include "tests/support/print_service.h"

namespace {

using namespace kelvaro::dicomprint;

using Attributes = std::map<std::string, std::set<std::string>>;  // step name -> tags
struct sDocument {
  Attributes Tags;
  std::map<std::string, std::string> Rows;  // tag -> its row, for the values it names
};

// The tables of the statement: under each "#### <step name>" heading, the rows whose second
// column is a tag; a '>' before the attribute's name nests it in the sequence above.
sDocument ReadStatement(const std::string& text) {
  sDocument document;
  std::istringstream in(text);
  std::string line, section;
  const std::regex row(R"(^\|\s*(>*)[^|]*\|\s*\(([0-9A-Fa-f]{4}),([0-9A-Fa-f]{4})\)\s*\|.*)");
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0) {
      section = line.rfind("#### ", 0) == 0 ? line.substr(5) : std::string();
      if (!section.empty()) document.Tags[section];
      continue;
    }
    std::smatch m;
    if (section.empty() || !std::regex_match(line, m, row)) continue;
    std::string group = m[2], element = m[3];
    for (char& c : group) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : element) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string tag = m[1].str() + "(" + group + "," + element + ")";
    document.Tags[section].insert(tag);
    document.Rows[tag] = line;
  }
  return document;
}

TEST(ConformanceStatement, ItsAttributeTablesAreWhatTheTestPrintSends) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  const sDocument statement = ReadStatement(kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/docs/dicom-conformance.md"));

  kvtest::PrintService service;
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  sConfiguration c;
  c.Port = service.port();
  c.Layout.PageSize = "14INX17IN";
  sPrinter laser;
  laser.PrinterAETitle = "LASER1";
  const sTestPrintRequest plain = TestPrintRequestFor(c, laser);
  sTestPrintRequest full = plain;
  full.Magnification = "CUBIC";
  full.PresentationLut = true;
  full.Illumination = 2000;
  full.ReflectedAmbientLight = 10;
  full.Bits = 12;
  auto picture = std::make_shared<sGrayPicture>();
  picture->Columns = 64;
  picture->Rows = 32;
  picture->Depth = 16;
  picture->Pixels.assign(64 * 32, 40000);
  full.Picture = picture;
  full.PictureName = "target.png";

  Attributes sent;
  for (const sTestPrintRequest* request : std::vector<const sTestPrintRequest*>{&plain, &full}) {
    const sTestPrintResult result = RunTestPrint(*request);
    ASSERT_EQ(result.Outcome, eTestPrintOutcome::Printed) << TestPrintSummary(*request, result);
    for (const sTestPrintStep& step : result.Steps) {
      if (step.Step == eTestPrintStep::Association || step.Step == eTestPrintStep::Release) continue;
      std::set<std::string>& tags = sent[StepName(step.Step)];
      tags.insert(step.Sent.begin(), step.Sent.end());
    }
  }
  ASSERT_EQ(sent.size(), PlannedSteps(full).size() - 2) << "every DIMSE step was made";
  for (const auto& [step, tags] : sent) {
    SCOPED_TRACE(step);
    const auto listed = statement.Tags.find(step);
    ASSERT_NE(listed, statement.Tags.end()) << "the statement has no section for this step";
    for (const std::string& tag : tags) EXPECT_EQ(listed->second.count(tag), 1u) << tag << " is sent but not listed";
    for (const std::string& tag : listed->second) EXPECT_EQ(tags.count(tag), 1u) << tag << " is listed but never sent";
  }
  for (const auto& [section, tags] : statement.Tags) {
    if (!tags.empty()) {
      EXPECT_EQ(sent.count(section), 1u) << "a table for a step the test print does not make: " << section;
    }
  }

  // The terms the statement names are the program's.
  ASSERT_EQ(statement.Rows.count("(2000,0030)"), 1u);
  for (const char* medium : kMediumTerms) {
    EXPECT_NE(statement.Rows.at("(2000,0030)").find(medium), std::string::npos) << medium;
  }
  ASSERT_EQ(statement.Rows.count("(2010,0060)"), 1u);
  for (const char* magnification : kMagnificationTerms) {
    EXPECT_NE(statement.Rows.at("(2010,0060)").find(magnification), std::string::npos) << magnification;
  }
}

}  // namespace

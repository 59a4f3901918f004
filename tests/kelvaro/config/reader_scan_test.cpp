// Configuration reader: entry lines of every length and shape against the plain rules (every tab
// and CR goes, the first "=" splits, blanks around key and value go), so that the word-at-a-time
// scan of a line gives what a byte-by-byte one gives; and the lookup of paper sizes and header
// bitmaps by name against the first-match rule of the lists, also as the lookup grows.
#include <gtest/gtest.h>

#include <string>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "test_support.h"

namespace {

using kelvaro::config::ReadConfigText;

const std::string kLabel = "[[[DICOM]]]\n[[PRINTER]]\n[Label]\n";

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What the label text becomes after reading line in the label section, from the plain rules.
std::string ExpectedText(const std::string& line, const std::string& before) {
  std::string cleaned;
  for (char c : line) {
    if (c != '\t' && c != '\r') cleaned += c;
  }
  const std::size_t at = cleaned.find('=');
  if (at == std::string::npos) return before;
  std::string key = TrimBlanks(cleaned.substr(0, at));
  for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return key == "TEXT" ? TrimBlanks(cleaned.substr(at + 1)) : before;
}

TEST(ConfigReaderScan, EntryLinesOfEveryLengthAndShape) {
  const std::string before = sConfiguration().Text;
  for (int indent = 0; indent <= 9; ++indent) {
    for (int length = 0; length <= 17; ++length) {
      for (const char* separator : {"=", " = ", " "}) {  // " ": no "=" at all
        std::string value;
        for (int k = 0; k < length; ++k) value += static_cast<char>(k == 5 ? '=' : 'a' + k);  // a second "="
        const std::string plain = std::string(static_cast<std::size_t>(indent), ' ') + "Text" + separator + value;
        // The line as it is, then with a tab or a CR at every position.
        for (std::size_t at = 0; at <= plain.size() + 1; ++at) {
          for (const char* inserted : {"", "\t", "\r"}) {
            if (*inserted == '\0' && at > 0) continue;
            const std::string line =
                at > plain.size() ? plain : plain.substr(0, at) + inserted + plain.substr(at);
            sConfiguration c;
            ReadConfigText(c, kLabel + line + "\n");
            ASSERT_EQ(c.Text, ExpectedText(line, before)) << "line \"" << line << "\"";
          }
        }
      }
    }
  }
}

// Every key of a full file (keys of 4 to 30 letters) in small letters and in mixed case reads as
// it does in capitals.
TEST(ConfigReaderScan, KeysInAnyCaseReadAsInCapitals) {
  const std::string text = kvtest::ReadFile(kvtest::DataPath("several.cfg"));
  const auto rewriteKeys = [&text](auto change) {
    std::string out;
    std::size_t lineStart = 0;
    bool inKey = true;
    for (char c : text) {
      if (c == '\n') {
        inKey = true;
        lineStart = out.size() + 1;
      } else if (c == '=' || (out.size() == lineStart && (c == ';' || c == '['))) {
        inKey = false;
      }
      out += inKey ? change(c, out.size() - lineStart) : c;
    }
    return out;
  };
  const std::string lower = rewriteKeys([](char c, std::size_t) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  const std::string mixed = rewriteKeys([](char c, std::size_t at) {
    const bool small = at % 3 != 1;
    if (small && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if (!small && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return c;
  });
  ASSERT_NE(lower, text);
  ASSERT_NE(mixed, text);
  sConfiguration original, fromLower, fromMixed;
  ReadConfigText(original, text);
  ReadConfigText(fromLower, lower);
  ReadConfigText(fromMixed, mixed);
  ASSERT_NE(kvtest::Describe(original), kvtest::Describe(sConfiguration()));
  EXPECT_EQ(kvtest::Describe(fromLower), kvtest::Describe(original));
  EXPECT_EQ(kvtest::Describe(fromMixed), kvtest::Describe(original));
}

TEST(ConfigReaderScan, NamesFindTheirFirstEntryAsTheLookupGrows) {
  // A model that already holds names, one of them twice, then sections that name old and new
  // names in turn, many of them more than once.
  sConfiguration model;
  for (int i = 0; i < 30; ++i) {
    sPaper paper;
    paper.Name = "P" + std::to_string(i);
    model.PaperSizes.AddTail(paper);
    sHeader header;
    header.Name = "H" + std::to_string(i);
    model.Headers.AddTail(header);
  }
  model.PaperSizes.AddTail(model.PaperSizes.GetAt(17));
  model.Headers.AddTail(model.Headers.GetAt(3));

  sConfiguration expected = model;
  std::string text;
  for (int k = 0; k < 200; ++k) {
    const std::string paperName = "P" + std::to_string((k * 7) % 90);
    const std::string headerName = "H" + std::to_string((k * 11) % 70);
    text += "[[[CONFIGURATION]]]\n[[PAGE SIZE]]\n[" + paperName + "]\nSizeX = " + std::to_string(k) + "\n";
    text += "[[[HEADER]]]\n[[STANDARD]]\n[" + headerName + "]\nIncludeFile = f" + std::to_string(k) + "\n";

    int paper = expected.PaperSizes.FindByName(paperName);
    if (paper < 0) {
      sPaper added;
      added.Name = paperName;
      paper = expected.PaperSizes.AddTail(added);
    }
    expected.PaperSizes.GetAt(paper).SizeX = k;
    int header = expected.Headers.FindByName(headerName);
    if (header < 0) {
      sHeader added;
      added.Name = headerName;
      header = expected.Headers.AddTail(added);
    }
    expected.Headers.GetAt(header).IncludeFile = "f" + std::to_string(k);
  }
  ReadConfigText(model, text);
  EXPECT_EQ(model.PaperSizes.GetCount(), 91);  // 30 + the second P17 + P30 .. P89
  EXPECT_EQ(model.Headers.GetCount(), 71);
  EXPECT_EQ(kvtest::Describe(model), kvtest::Describe(expected));
}

}  // namespace

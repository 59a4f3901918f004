// A desired state of a configuration, as kelvaroctl apply reads it from one JSON document:
//
//   {"settings": {"Port": 11112, "ServerAETitle": "PRINTSCP", "Trim": true},
//    "printers": [{"PrinterAETitle": "LASER1", "PrinterAddress": "10.1.2.3", ...},
//                 {"PrinterAETitle": "OLD", "state": "absent"}],
//    "papers":   [{"Name": "A4", "SizeX": 595, "SizeY": 842, "PaperLabel": "A4"}],
//    "headers":  [{"Name": "LOGO", "IncludeFile": "logo.bmp"}]}
//
// Settings are named as kelvaroctl keys lists them; entries are matched by their identifying key
// (PrinterAETitle, Name) and are present (the default) or absent. Fields not given keep their
// value in an entry that exists and take the defaults in a new one. Values are JSON strings,
// numbers or booleans (true and false stand for YES and NO). No Qt.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/config/configuration.h"

namespace kelvaro::cli {

// A value as given, as the text set would be given (UTF-8).
struct sGivenValue {
  std::string Key;
  std::string Text;
};

struct sEntryState {
  std::string Identity;  // the identifying key's value (UTF-8)
  bool Present = true;
  std::vector<sGivenValue> Fields;  // the other fields given, in the document's order
};

struct sDesiredState {
  std::vector<sGivenValue> Settings;
  std::vector<sEntryState> Printers;
  std::vector<sEntryState> Papers;
  std::vector<sEntryState> Headers;
};

// Reads a desired state from a JSON document. Every problem found is added to errors (where it
// stands in the document and why); the state is then incomplete.
sDesiredState ParseDesiredState(const Json& document, std::vector<std::string>& errors);

// Brings model to the state, with the checks and messages of set and of the dialogs that add and
// edit entries: header bitmaps first, then paper sizes (which name them), printers and the
// settings (PageSize names a paper size). Every refused key or value is added to errors; the
// model is then not to be saved. Warnings (a paper without a label) go through ctx.
void ApplyDesiredState(const sDesiredState& state, sConfiguration& model, std::vector<std::string>& errors,
                       const sContext& ctx);

}  // namespace kelvaro::cli

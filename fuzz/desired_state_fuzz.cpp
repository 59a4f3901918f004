// libFuzzer target for apply's desired state: a JSON document read, checked and applied to a
// configuration. Besides "no crash, no undefined behaviour", it checks the promise a fleet rests
// on: a state that applies without a refusal, applied again to its own result, changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/cli/desired_state.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/config/config_text.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "desired_state: %s\n", what);
    std::abort();
  }
}

// A configuration with an entry of each kind, so that states can match, change and remove them;
// made by a state itself.
sConfiguration Start(const kelvaro::cli::sContext& ctx) {
  static const char* const kStart = R"({
    "headers": [{"Name": "LOGO", "IncludeFile": "logo.bmp"}],
    "papers": [{"Name": "A4", "SizeX": 595, "SizeY": 842, "PaperLabel": "A4"}],
    "printers": [{"PrinterAETitle": "LASER1", "Description": "Ward 3", "PrinterAddress": "10.0.0.1",
                  "PrinterQueue": "lp"}],
    "settings": {"PageSize": "A4"}})";
  std::vector<std::string> errors;
  sConfiguration model;
  kelvaro::cli::ApplyDesiredState(kelvaro::cli::ParseDesiredState(kelvaro::cli::Json::parse(kStart), errors), model,
                                  errors, ctx);
  Check(errors.empty(), "the starting state is refused");
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kelvaro::cli::Json document =
      kelvaro::cli::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                nullptr, false);
  if (document.is_discarded()) return 0;

  std::ostringstream out, err;
  kelvaro::cli::sContext ctx(out, err);
  std::vector<std::string> errors;
  const kelvaro::cli::sDesiredState state = kelvaro::cli::ParseDesiredState(document, errors);
  sConfiguration model = Start(ctx);
  kelvaro::cli::ApplyDesiredState(state, model, errors, ctx);
  if (!errors.empty()) return 0;

  const std::string once = kelvaro::config::ConfigFileText(model);
  kelvaro::cli::ApplyDesiredState(state, model, errors, ctx);
  Check(errors.empty(), "a state applied without refusal is refused on its own result");
  Check(kelvaro::config::ConfigFileText(model) == once, "a state applied to its own result changes it again");

  // What the result is written as reads back as the same configuration, and the state still holds.
  sConfiguration read;
  kelvaro::config::ReadConfigText(read, once);
  kelvaro::cli::ApplyDesiredState(state, read, errors, ctx);
  Check(errors.empty() && kelvaro::config::ConfigFileText(read) == once,
        "a state applied to the file it wrote, read back, changes it");
  return 0;
}

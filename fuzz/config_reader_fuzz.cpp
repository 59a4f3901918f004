// libFuzzer target for the configuration file reader. Besides "no crash, no undefined behaviour",
// it checks two properties on every input:
//   - feeding the bytes in two pieces, split anywhere, gives the same model as one piece;
//   - whatever the reader makes of the input, writing it and reading that back is stable:
//     write(read(write(model))) == write(model);
//   - what the reader counts as understood does not depend on the pieces either, and every line
//     of a written file is understood.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "config_reader: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  sConfiguration whole;
  kelvaro::config::sReadCounts wholeCounts;
  kelvaro::config::ReadConfigText(whole, text, size, &wholeCounts);
  const std::string written = kelvaro::config::ConfigFileText(whole);

  // The split point comes from the input itself, so the fuzzer explores it too.
  const std::size_t split = size == 0 ? 0 : (static_cast<std::size_t>(data[0]) * 7919u) % (size + 1);
  sConfiguration pieces;
  kelvaro::config::sReadCounts pieceCounts;
  {
    kelvaro::config::ConfigTextReader reader(pieces, &pieceCounts);
    reader.Feed(text, split);
    reader.Feed(text + split, size - split);
    reader.Finish();
  }
  Check(kelvaro::config::ConfigFileText(pieces) == written, "reading in two pieces differs from one piece");
  Check(pieces.Printer == whole.Printer && pieces.Manufacturer == whole.Manufacturer,
        "reading in two pieces differs in the fields that are not written");

  Check(pieceCounts.Lines == wholeCounts.Lines && pieceCounts.NotUnderstood == wholeCounts.NotUnderstood &&
            pieceCounts.KnownKeys == wholeCounts.KnownKeys && pieceCounts.KnownSections == wholeCounts.KnownSections,
        "reading in two pieces counts differently");

  sConfiguration again;
  kelvaro::config::sReadCounts againCounts;
  kelvaro::config::ReadConfigText(again, written, &againCounts);
  Check(kelvaro::config::ConfigFileText(again) == written, "a written file does not read back to the same file");
  Check(againCounts.NotUnderstood == 0, "a line of a written file is not understood");
  return 0;
}

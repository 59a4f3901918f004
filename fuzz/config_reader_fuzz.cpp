// libFuzzer target for the configuration file reader. Besides "no crash, no undefined behaviour",
// it checks two properties on every input:
//   - feeding the bytes in two pieces, split anywhere, gives the same model as one piece;
//   - whatever the reader makes of the input, writing it and reading that back is stable:
//     write(read(write(model))) == write(model).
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
  kelvaro::config::ReadConfigText(whole, text, size);
  const std::string written = kelvaro::config::ConfigFileText(whole);

  // The split point comes from the input itself, so the fuzzer explores it too.
  const std::size_t split = size == 0 ? 0 : (static_cast<std::size_t>(data[0]) * 7919u) % (size + 1);
  sConfiguration pieces;
  {
    kelvaro::config::ConfigTextReader reader(pieces);
    reader.Feed(text, split);
    reader.Feed(text + split, size - split);
    reader.Finish();
  }
  Check(kelvaro::config::ConfigFileText(pieces) == written, "reading in two pieces differs from one piece");
  Check(pieces.Printer == whole.Printer && pieces.Manufacturer == whole.Manufacturer,
        "reading in two pieces differs in the fields that are not written");

  sConfiguration again;
  kelvaro::config::ReadConfigText(again, written);
  Check(kelvaro::config::ConfigFileText(again) == written, "a written file does not read back to the same file");
  return 0;
}

// Internal entry points of the configuration file code that work on memory instead of a file:
// the writer's text and the reader's line handling. WriteConfigFile and ReadConfigFile are built
// on them; tests, the benchmark and the fuzzer use them directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "kelvaro/config/configuration.h"

namespace kelvaro::config {

// The complete configuration file text for config, every line ending with CR LF.
std::string ConfigFileText(const sConfiguration& config);

// Reads a file's content chunk by chunk and merges it into a model, as ReadConfigFile does.
// Lines end at LF; a CR directly before the LF is dropped (text mode). Feed the content in any
// number of pieces of any size, then call Finish once (it handles a last line without LF).
class ConfigTextReader {
 public:
  explicit ConfigTextReader(sConfiguration& config);
  ~ConfigTextReader();
  ConfigTextReader(const ConfigTextReader&) = delete;
  ConfigTextReader& operator=(const ConfigTextReader&) = delete;

  void Feed(const char* data, std::size_t size);
  void Finish();

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
  std::string pending_;  // the start of a line whose end has not arrived yet
};

// Merges the whole text into config (Feed + Finish).
void ReadConfigText(sConfiguration& config, const char* data, std::size_t size);
inline void ReadConfigText(sConfiguration& config, const std::string& text) {
  ReadConfigText(config, text.data(), text.size());
}

}  // namespace kelvaro::config

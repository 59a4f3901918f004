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

// What the reader made of a text's lines: tells a configuration file from any other file.
struct sReadCounts {
  std::size_t Lines = 0;          // lines that are neither blank nor comments
  std::size_t NotUnderstood = 0;  // of them: neither a heading nor an entry of a key known where it stands
  std::size_t KnownSections = 0;  // sections the reader knows that hold entries
  std::size_t KnownKeys = 0;      // entries of keys the reader knows in their sections
};

// False when the counts say the text is no configuration file: nothing the reader knows (no known
// section, no known key: an empty text, or one of blank and comment lines only, included), or more
// than half of its lines not understood. Nothing is built on such a file.
bool LooksLikeConfiguration(const sReadCounts& counts);
// "This file does not look like a configuration file (N of M lines not understood).", or "(it is
// empty or holds only comments)." when it has no other line; another subject ("'notes.cfg'") may
// stand for "This file".
std::string NotAConfigurationText(const sReadCounts& counts, const std::string& subject = "This file");

// Reads a file's content chunk by chunk and merges it into a model, as ReadConfigFile does.
// Lines end at LF; a CR directly before the LF is dropped (text mode). A text without any LF ends
// its lines at CR (the old CR-only line ends). Feed the content in any
// number of pieces of any size, then call Finish once (it handles a last line without LF).
class ConfigTextReader {
 public:
  // counts (when given) is filled as the lines are read.
  explicit ConfigTextReader(sConfiguration& config, sReadCounts* counts = nullptr);
  ~ConfigTextReader();
  ConfigTextReader(const ConfigTextReader&) = delete;
  ConfigTextReader& operator=(const ConfigTextReader&) = delete;

  void Feed(const char* data, std::size_t size);
  void Finish();

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
  std::string pending_;  // the start of a line whose end has not arrived yet
  bool lineFeedSeen_ = false;
};

// Merges the whole text into config (Feed + Finish).
void ReadConfigText(sConfiguration& config, const char* data, std::size_t size, sReadCounts* counts = nullptr);
inline void ReadConfigText(sConfiguration& config, const std::string& text, sReadCounts* counts = nullptr) {
  ReadConfigText(config, text.data(), text.size(), counts);
}

}  // namespace kelvaro::config

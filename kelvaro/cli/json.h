// JSON for kelvaroctl: the documents it reads (apply's desired state) and the answers it prints
// with --json, one compact line each. Objects keep their members in the order they were added.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kelvaro::cli {

using Json = nlohmann::ordered_json;

// value as one line of compact JSON, followed by a line feed. Bytes of a text that are not UTF-8
// (a path given on the command line) are shown as U+FFFD: JSON text is UTF-8.
std::string JsonLine(const Json& value);

// JSON's name for the type of value, for messages ("a string", "an array", ...).
std::string JsonTypeName(const Json& value);

}  // namespace kelvaro::cli

/*
 * Turns JSON values into output lines and into the phrases messages use for their types.
 */
#include "kelvaro/cli/json.h"

namespace kelvaro::cli {

std::string JsonLine(const Json& value) {
  // The indent of -1 keeps the document on one line; the replace handler avoids the exception
  // invalid UTF-8 would raise.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: break;
  }
  return "a value of another kind";
}

}  // namespace kelvaro::cli

// Numbers typed as text: the readers behind the windows' number fields, also used where a value
// arrives on a command line, so that both accept exactly the same texts.
#pragma once

#include <string>

namespace platform {

// An integer: leading and trailing blanks/tabs allowed, an optional sign, decimal digits, nothing
// else; it must fit into int. False (value unchanged) when the text is not one.
bool ParseIntText(const std::string& text, int& value);

// A decimal number: leading and trailing blanks/tabs allowed, an optional sign, digits with an
// optional point and exponent (a point as the decimal separator, whatever the locale), nothing
// else; it must be finite. False (value unchanged) when the text is not one.
bool ParseRealText(const std::string& text, double& value);

}  // namespace platform

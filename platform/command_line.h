// What every program of the package answers on its command line before it does anything else:
// --help and --version print and end the program, with or without a display.
#pragma once

#include <string>

namespace platform {

enum class eInfoRequest { None, Help, Version };

// The first of "--help", "-h" and "--version" among argv[1..argc-1], up to a "--" that ends the
// options; None when there is none of them.
eInfoRequest InfoRequested(int argc, char** argv);

// The version of the package the programs belong to ("1.0.0").
std::string PackageVersion();

// "<program> <version>\n": what --version prints.
std::string VersionText(const std::string& program);

// A long option given with its value in one word, "--name=value": arg becomes "--name", value
// "value", and the result is true. Any other word is left as it is (false).
bool SplitLongOption(std::string& arg, std::string& value);

// Answers --help (usage) or --version of program on standard output; true when it did, and the
// program then ends with status 0.
bool AnswerInfoRequest(int argc, char** argv, const std::string& program, const char* usage);

}  // namespace platform

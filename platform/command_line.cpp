/*
 * Finds a request for help or the version among a program's arguments and prints the answer to
 * standard output. The scan only classifies the request; printing is left to AnswerInfoRequest,
 * whose result tells the caller whether to stop. Splitting "--name=value" words is independent of
 * that.
 */
#include "platform/command_line.h"

#include <cstdio>
#include <cstring>

namespace platform {

eInfoRequest InfoRequested(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return eInfoRequest::Help;
    if (std::strcmp(argv[i], "--version") == 0) return eInfoRequest::Version;
  }
  return eInfoRequest::None;
}

std::string PackageVersion() { return KV_VERSION_TEXT; }

std::string VersionText(const std::string& program) { return program + " " + PackageVersion() + "\n"; }

bool SplitLongOption(std::string& arg, std::string& value) {
  const size_t eq = arg.find('=');
  // Only the first '=' splits, so "--a=b=c" becomes "--a" and "b=c"; an empty value, as in "--a=",
  // still counts as given.
  if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return false;
  value = arg.substr(eq + 1);
  arg.erase(eq);
  return true;
}

bool AnswerInfoRequest(int argc, char** argv, const std::string& program, const char* usage) {
  switch (InfoRequested(argc, argv)) {
    case eInfoRequest::Help:
      std::fputs(usage, stdout);
      return true;
    case eInfoRequest::Version:
      std::fputs(VersionText(program).c_str(), stdout);
      return true;
    case eInfoRequest::None:
      break;
  }
  return false;
}

}  // namespace platform

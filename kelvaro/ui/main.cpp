// Kelvaro: the configuration editor of the DICOM print server.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/start_location.h"
#include "platform/command_line.h"
#include "platform/file_io.h"
#include "platform/display.h"
#include "uikit/qtprompts.h"

namespace {

const char* const kUsage =
    "Usage: kelvaro [FOLDER | FILE.cfg]\n"
    "Edits the configuration file of the DICOM MORVIDA print server in a window.\n"
    "\n"
    "  FOLDER         work in this folder, as if started there: config.cfg, its backups,\n"
    "                 MORVIDA.bat, testpage.ps and testprint.log are taken from it\n"
    "  FILE.cfg       work in the file's folder and propose the file for Load and Save\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Without an argument Kelvaro works in the folder it was started from.\n"
    "Without a display, kelvaroctl reads, checks and changes the configuration (kelvaroctl --help).\n";

}  // namespace

int main(int argc, char** argv) {
  platform::FailWritesBeyondTheFileSizeLimit();
  if (platform::AnswerInfoRequest(argc, argv, "kelvaro", kUsage)) return 0;
  // Without a display that answers, the window system would end the program with an error of
  // its own: say what to do instead.
  std::string reason;
  if (!platform::DisplayAvailable(reason)) {
    std::fputs(platform::NoDisplayHint("Kelvaro", reason, platform::LaunchCommand(argv[0]),
                                       "Without any display, kelvaroctl reads, checks and changes the "
                                       "configuration (kelvaroctl --help).")
                   .c_str(),
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // The window system has taken its own options; what is left is Kelvaro's.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  sStartLocation location;
  std::string error;
  if (!ParseStartArguments(args, location, error) || !EnterStartFolder(location, error)) {
    std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
    return 2;
  }
  uikit::InitApplication(app, "Kelvaro");
  CKelvaroApp theApp;
  theApp.ProposedFile = location.File;
  theApp.InitInstance();
  return 0;
}

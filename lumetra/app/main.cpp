// Lumetra: shapes the tone curves of the DICOM print server and saves them as graduation files.
#include <QApplication>

#include <cstdio>
#include <string>

#include "lumetra/app/lumetra_dlg.h"
#include "platform/command_line.h"
#include "platform/file_io.h"
#include "platform/display.h"
#include "uikit/qtprompts.h"

namespace {

const char* const kUsage =
    "Usage: lumetra\n"
    "Shapes the tone curves of the DICOM MORVIDA print server by key points, with a live preview\n"
    "on a test pattern, and saves them as graduation files.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Without a display, lumetra-calibrate computes a printer's gray curve from measured densities\n"
    "(lumetra-calibrate --help).\n";

}  // namespace

int main(int argc, char** argv) {
  platform::FailWritesBeyondTheFileSizeLimit();
  if (platform::AnswerInfoRequest(argc, argv, "lumetra", kUsage)) return 0;
  // Without a display that answers, the window system would end the program with an error of
  // its own: say what to do instead.
  std::string reason;
  if (!platform::DisplayAvailable(reason)) {
    std::fputs(platform::NoDisplayHint("Lumetra", reason, platform::LaunchCommand(argv[0]),
                                       "Without any display, lumetra-calibrate computes a printer's gray curve "
                                       "from measured densities (lumetra-calibrate --help).")
                   .c_str(),
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral("1.1.0.1"));
  uikit::InitApplication(app, "Lumetra");
  CLumetraApp theApp;
  theApp.InitInstance();
  return 0;
}

// Lumetra: shapes the tone curves of the DICOM print server and saves them as graduation files.
#include <QApplication>

#include <cstdio>
#include <string>

#include "lumetra/app/lumetra_dlg.h"
#include "platform/display.h"
#include "uikit/qtprompts.h"

int main(int argc, char** argv) {
  // Without a display that answers, the window system would end the program with an error of
  // its own: say what to do instead.
  std::string reason;
  if (!platform::DisplayAvailable(reason)) {
    std::fputs(platform::NoDisplayHint("Lumetra", reason, platform::LaunchCommand(argv[0])).c_str(), stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral("1.1.0.1"));
  uikit::InitApplication(app, "Lumetra");
  CLumetraApp theApp;
  theApp.InitInstance();
  return 0;
}

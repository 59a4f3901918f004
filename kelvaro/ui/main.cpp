// Kelvaro: the configuration editor of the DICOM print server.
#include <QApplication>

#include <cstdio>
#include <string>

#include "kelvaro/ui/kelvaro.h"
#include "platform/display.h"
#include "uikit/qtprompts.h"

int main(int argc, char** argv) {
  // Without a display that answers, the window system would end the program with an error of
  // its own: say what to do instead.
  std::string reason;
  if (!platform::DisplayAvailable(reason)) {
    std::fputs(platform::NoDisplayHint("Kelvaro", reason, platform::LaunchCommand(argv[0])).c_str(), stderr);
    return 1;
  }
  QApplication app(argc, argv);
  uikit::InitApplication(app, "Kelvaro");
  CKelvaroApp theApp;
  theApp.InitInstance();
  return 0;
}

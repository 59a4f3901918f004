// Kelvaro: the configuration editor of the DICOM print server.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "kelvaro/ui/kelvaro.h"
#include "uikit/qtprompts.h"

namespace {

// Without a display Qt would stop with a platform plugin error; say what to do instead.
bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "Kelvaro needs a display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                 "Run it on a desktop, or under a virtual one:\n"
                 "  xvfb-run -a %s\n"
                 "or show it over VNC:\n"
                 "  QT_QPA_PLATFORM=vnc:size=1280x800 %s   (then connect a VNC viewer to port 5900)\n",
                 argv[0], argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  uikit::InitApplication(app, "Kelvaro");
  CKelvaroApp theApp;
  theApp.InitInstance();
  return 0;
}

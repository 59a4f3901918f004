// Lumetra: shapes the tone curves of the DICOM print server and saves them as graduation files.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "lumetra/app/lumetra_dlg.h"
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
                 "Lumetra needs a display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                 "Run it on a desktop, or under a virtual one:\n"
                 "  xvfb-run -a %s\n"
                 "or show it over VNC:\n"
                 "  QT_QPA_PLATFORM=vnc:size=1280x800 %s   (then connect a VNC viewer to port 5900)\n",
                 argv[0], argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral("1.1.0.1"));
  uikit::InitApplication(app, "Lumetra");
  CLumetraApp theApp;
  theApp.InitInstance();
  return 0;
}

// The application of Lumetra's UI tests.
#pragma once

#include <QApplication>

#include "lumetra/res/resources.h"
#include "tests/support/app.h"

namespace lumetra_test {

// The test program's application; Lumetra's resources are registered once, when it is made.
inline QApplication& App() {
  static QApplication& app = []() -> QApplication& {
    QApplication& a = kvtest::App("Lumetra");
    lumetra::RegisterResources();
    return a;
  }();
  return app;
}

// Makes the application (which installs the Qt prompts) before a test's scripted prompts
// are installed over them.
struct WithApp {
  WithApp() { App(); }
};

}  // namespace lumetra_test

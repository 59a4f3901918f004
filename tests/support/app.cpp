#include "tests/support/app.h"

#include <cstdlib>

#include "uikit/qtprompts.h"

namespace kvtest {

QApplication& App(const char* program) {
  static int argc = 1;
  static char name[] = "kv_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing an application down during static destruction is not safe.
  static QApplication* app = [program] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    uikit::InitApplication(*a, program);
    return a;
  }();
  return *app;
}

}  // namespace kvtest

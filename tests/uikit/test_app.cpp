/*
 * Builds the one QApplication on the first App() call and returns that same object until gtest's
 * global TearDown destroys it, rather than leaving it to static destruction.
 */
#include "test_app.h"

#include <gtest/gtest.h>

#include <memory>

#include "uikit/qtprompts.h"

namespace uikit_test {
namespace {
int argc = 1;
char arg0[] = "uikit_tests";
char* argv[] = {arg0, nullptr};
std::unique_ptr<QApplication> app;

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { App(); }
  void TearDown() override { app.reset(); }
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
}  // namespace

QApplication& App() {
  if (!app) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    uikit::InitApplication(*app, "uikit test");
  }
  return *app;
}
}  // namespace uikit_test

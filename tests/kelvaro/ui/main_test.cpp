// The program's entry: main without a display, and main with one, which runs the application
// object and its main sheet. main is compiled in under another name.
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvaro/ui/kelvaro.h"
#include "platform/display.h"
#include "uikit/modal.h"
#include "uikit/qtprompts.h"
#include "uikit/testing.h"

// The rename keeps the included definition from clashing with the test program's own main. The
// undef right after it confines the macro to that one file.
#define main KelvaroMain
#include "kelvaro/ui/main.cpp"
#undef main

namespace {

// Sets or clears environment variables for the life of the object.
class Environment {
 public:
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      // A variable that didn't exist before is removed rather than set to an empty string, since
      // getenv tells the two apart.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer that getenv returned.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  // Name and earlier value; nullopt means that the variable wasn't set.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A writable array, since argv is an array of non-const char pointers, and like a real argv the
// list below ends with a null pointer.
char programName[] = "kelvaro";
char* arguments[] = {programName, nullptr};

TEST(KelvaroMain, WithoutADisplayItSaysHowToRunIt) {
  Environment environment;
  // Any of these could be inherited from the machine that runs the tests and would point Qt to
  // somewhere to draw, so all three are cleared.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.Set(name, nullptr);
  // The launcher's text is expected back in the advice, after "xvfb-run -a".
  environment.Set("KV_LAUNCHER", "./run kelvaro");
  testing::internal::CaptureStderr();
  const int result = KelvaroMain(1, arguments);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  EXPECT_NE(told.find("\nKelvaro needs a display. Run it on a desktop, or under a virtual one:\n"
                      "  xvfb-run -a ./run kelvaro\n"),
            std::string::npos)
      << told;
  // Qt ends the process when it can't start a platform, so main has to find out about the display
  // before it makes a QApplication.
  EXPECT_EQ(QApplication::instance(), nullptr) << "no application was made";
}

TEST(KelvaroMain, RunsTheMainSheetModallyAndEndsWhenItCloses) {
  Environment environment;
  // Has to be set before main makes its QApplication, which picks the platform when it is
  // constructed.
  environment.Set("QT_QPA_PLATFORM", "offscreen");
  uikit::ScriptedModals modals;
  // The starting values are ones the checks below reject, so the test also fails if the action
  // never runs.
  struct Seen {
    std::string title, application, ok, cancel;
    int pages = -1;
    bool kelvaro = false, icon = false, visible = false;
  } seen;
  // Runs while the sheet is open. The sheet is gone once main returns, so everything to be checked
  // is copied out here.
  modals.actions.push_back([&seen](QDialog& d) {
    seen.title = d.windowTitle().toStdString();
    seen.application = QApplication::applicationName().toStdString();
    seen.visible = d.isVisible();
    seen.icon = !d.windowIcon().isNull();
    if (auto* sheet = qobject_cast<CKelvaro*>(&d)) {
      seen.kelvaro = true;
      seen.pages = sheet->PageCount();
      seen.ok = sheet->Button(uikit::kIdOk)->text().toStdString();
      seen.cancel = sheet->Button(uikit::kIdCancel)->text().toStdString();
    }
    // Left open: the modal run ends it with Cancel, and the program ends with it.
  });
  EXPECT_EQ(KelvaroMain(1, arguments), 0);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"CKelvaro"}));
  EXPECT_TRUE(seen.kelvaro);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.title, "Kelvaro 1.3");
  EXPECT_EQ(seen.application, "Kelvaro");
  EXPECT_TRUE(seen.icon);
  EXPECT_EQ(seen.pages, 1) << "the Start page only";
  EXPECT_EQ(seen.ok, "Save and Exit");
  EXPECT_EQ(seen.cancel, "Exit");
}

TEST(KelvaroApp, InitInstanceAlwaysAnswersFalse) {
  Environment environment;
  environment.Set("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  QApplication app(argc, arguments);
  uikit::ScriptedModals modals;
  modals.actions.push_back([](QDialog& d) { EXPECT_EQ(d.windowTitle(), "Kelvaro 1.3"); });
  CKelvaroApp theApp;
  // The sheet opens and closes within this call, as the record of opened dialogs on the next line
  // confirms.
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"CKelvaro"}));
}

}  // namespace

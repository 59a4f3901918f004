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

#include "kelvaro/config/config_text.h"
#include "kelvaro/ui/kelvaro.h"
#include "platform/display.h"
#include "platform/path.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/qtprompts.h"
#include "uikit/scripted_prompts.h"
#include "uikit/testing.h"

// The macro holds just for the include of main.cpp, so its entry function does not clash with the
// test runner's own main; the headers above are read before it and keep the word as it is. Under
// another name the function loses the implicit return 0 that C++ grants to main, so each path
// through it must return a value.
#define main KelvaroMain
#include "kelvaro/ui/main.cpp"
#undef main

namespace {

// Sets or clears environment variables for the life of the object.
class Environment {
 public:
  // Puts back what Set() saved, also when an ASSERT leaves the test early. A variable that did not
  // exist before is removed instead of being set to an empty string, since programs can tell the
  // two apart.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  // A null value removes the variable. The old value is copied into a string before the change,
  // because the pointer from getenv may no longer be valid after setenv or unsetenv.
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

char programName[] = "kelvaro";
// argv as the C++ standard describes it: writable strings with a null pointer after the last one.
// The program name is the sole argument, so callers pass a count of 1.
char* arguments[] = {programName, nullptr};

TEST(KelvaroMain, WithoutADisplayItSaysHowToRunIt) {
  Environment environment;
  // With all three variables gone, neither X11 nor Wayland nor a named Qt platform is on offer.
  // Leaving one set, as on a developer's desktop, could send the program down the path that opens
  // the sheet.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.Set(name, nullptr);
  environment.Set("KV_LAUNCHER", "./run kelvaro");
  testing::internal::CaptureStderr();
  const int result = KelvaroMain(1, arguments);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  // The message is checked in two pieces, because the text between "ssh -X " and the command
  // varies with the machine. The launcher set above must appear twice, once after ssh and once
  // after xvfb-run.
  EXPECT_NE(told.find("\nKelvaro needs a display. Run it on a desktop, or from one over SSH with X11 forwarding:\n"
                      "  ssh -X "),
            std::string::npos)
      << told;
  EXPECT_NE(told.find(" ./run kelvaro\nor, in scripts, under a virtual display:\n  xvfb-run -a ./run kelvaro\n"
                      "Without any display, kelvaroctl reads, checks and changes the configuration (kelvaroctl "
                      "--help).\n"),
            std::string::npos)
      << told;
  // QApplication aborts the process when it can start no platform, so the program has to find out
  // about the display before it makes one.
  EXPECT_EQ(QApplication::instance(), nullptr) << "no application was made";
}

TEST(KelvaroMain, RunsTheMainSheetModallyAndEndsWhenItCloses) {
  Environment environment;
  environment.Set("QT_QPA_PLATFORM", "offscreen");
  uikit::ScriptedModals modals;
  // The sheet is gone once KelvaroMain returns, so the action copies what it sees into this
  // struct. The start values, such as -1 pages, can't pass the expectations if the action never
  // runs.
  struct Seen {
    std::string title, application, ok, cancel;
    int pages = -1;
    bool kelvaro = false, icon = false, visible = false;
  } seen;
  modals.actions.push_back([&seen](QDialog& d) {
    seen.title = d.windowTitle().toStdString();
    seen.application = QApplication::applicationName().toStdString();
    seen.visible = d.isVisible();
    seen.icon = !d.windowIcon().isNull();
    // For a dialog of another type the cast gives null; the flag then stays false and the test
    // fails with a message instead of a crash.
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

// A configuration that passes the check, as the writer writes it.
std::string ValidConfiguration(const std::string& printerName) {
  sConfiguration c;
  kvtest::MakeValid(c);
  // The printer name is the one difference between two such texts, so it tells which file was
  // loaded, saved or kept as backup.
  c.PrinterName = printerName;
  return kelvaro::config::ConfigFileText(c);
}

// The program started from one folder (the current one) with a server's folder or file on its
// command line. On the open sheet: "Manual Configuration", Load of the proposed file (as the
// chooser gives it: the full path in the current folder), a change, then "Save and Exit" under
// the proposed name, through the review and the report.
class StartedElsewhere : public ::testing::Test {
 protected:
  // Two valid files share one name in two folders. If the program read or wrote in the wrong
  // folder, the printer name would show it.
  void SetUp() override {
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    kvtest::WriteFile(server / "config.cfg", ValidConfiguration("SERVER ROOM"));
    kvtest::WriteFile(started / "config.cfg", ValidConfiguration("ELSEWHERE"));
  }

  // Queues the whole session, then runs the program; the outer action starts when the sheet opens
  // inside KelvaroMain. The argument is taken by value, so that its data() is a writable string
  // that lives as long as the call.
  int Start(std::string argument) {
    modals.actions.push_back([this](QDialog& d) {
      auto& sheet = static_cast<CKelvaro&>(d);
      uikit::ScriptedPrompts prompts;  // over the program's own, for the time of the run
      folder = platform::FullPath(".");
      // A press runs the dialog it opens before it returns, so the answer to that dialog has to be
      // queued before the press. The same holds for the review and the report ahead of PressOk().
      modals.actions.push_back([](QDialog& question) { uikit::Press(question, kelvaro::IDC_MANUAL_LOAD); });  // "Load"
      prompts.files.push_back(platform::FullPath("config.cfg"));
      // An ASSERT here leaves just the lambda; KelvaroMain still runs to its end and Start() still
      // returns its result.
      ASSERT_TRUE(uikit::Press(sheet, 1002));
      ASSERT_EQ(sheet.PageCount(), 5) << "loaded";
      loadedPrinterName = sheet.Configuration.PrinterName;
      sheet.Configuration.PrinterName = "SAVED";
      prompts.files.push_back(sheet.ConfigFileName);
      modals.actions.push_back([](QDialog& review) { uikit::Press(review, uikit::kIdOk); });  // "Save"
      modals.actions.push_back([](QDialog& report) { uikit::Press(report, uikit::kIdOk); });  // "Close"
      EXPECT_TRUE(sheet.PressOk());
      // Copied out because the prompts object ends with this lambda, while the tests look at the
      // requests after the program has ended.
      requests = prompts.fileRequests;
    });
    char* args[] = {programName, argument.data(), nullptr};
    return KelvaroMain(2, args);
  }

  // Members are destroyed in reverse order: the scripted modals go first, then the two folders,
  // and the environment is restored last.
  Environment environment;
  kvtest::TempDir server{"kv-server-"};
  kvtest::TempCurrentDir started{"kv-started-"};
  uikit::ScriptedModals modals;
  // Where Kelvaro worked while its sheet was open and what it loaded and proposed.
  std::string folder;
  std::string loadedPrinterName;
  std::vector<uikit::FileRequest> requests;
};

TEST_F(StartedElsewhere, AFolderOnTheCommandLineIsTheFolderItWorksIn) {
  EXPECT_EQ(Start(server.path()), 0);
  EXPECT_EQ(folder, server.path());
  EXPECT_EQ(loadedPrinterName, "SERVER ROOM");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].initialName, "config") << "no file named: the default proposal";
  EXPECT_EQ(kvtest::ReadFile(server / "config.cfg"), ValidConfiguration("SAVED"));
  // The save keeps the former content as config.bak next to the file; the folder the program was
  // started from gets neither the change nor a backup.
  EXPECT_EQ(kvtest::ReadFile(server / "config.bak"), ValidConfiguration("SERVER ROOM"));
  EXPECT_EQ(kvtest::ReadFile(started / "config.cfg"), ValidConfiguration("ELSEWHERE"));
  EXPECT_FALSE(std::filesystem::exists(started / "config.bak"));
}

TEST_F(StartedElsewhere, AFileOnTheCommandLineIsProposedForLoadAndSave) {
  const std::string file = server / "config.cfg";
  EXPECT_EQ(Start(file), 0);
  // Naming a file moves the program to that file's folder, just as naming the folder does; the
  // difference lies in the proposed name, which is now the full path for both requests.
  EXPECT_EQ(folder, server.path());
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].initialName, file);
  EXPECT_TRUE(requests[0].open);
  EXPECT_EQ(requests[1].initialName, file);
  EXPECT_FALSE(requests[1].open);
  EXPECT_EQ(kvtest::ReadFile(file), ValidConfiguration("SAVED"));
  EXPECT_FALSE(std::filesystem::exists(started / "config.bak"));
}

// A refused command line ends with 2, unlike the missing display, which ends with 1.
TEST(KelvaroMain, AWrongCommandLineIsRefusedWithoutAWindow) {
  Environment environment;
  environment.Set("QT_QPA_PLATFORM", "offscreen");
  kvtest::TempDir dir("kv-args-");
  const std::string missing = dir / "no-folder/config.cfg";
  const struct {
    std::vector<std::string> args;
    std::string told;
  } cases[] = {
      {{"--frob"}, "kelvaro: unknown option '--frob' (kelvaro --help shows the usage)\n"},
      {{missing}, "kelvaro: the folder of '" + missing + "' does not exist\n"},
      {{dir.path(), dir.path()}, "kelvaro: more than one folder or file given ('" + dir.path() + "', '" + dir.path() + "')\n"},
      {{"/dev/null"}, "kelvaro: '/dev/null' is neither a folder nor a file\n"},
  };
  uikit::ScriptedModals modals;
  for (const auto& c : cases) {
    std::vector<std::string> line = {"kelvaro"};
    line.insert(line.end(), c.args.begin(), c.args.end());
    // The pointers lead into the strings of line, so line must be complete before they are taken:
    // adding another string could move them. The closing null is not part of the count passed on.
    std::vector<char*> argv;
    for (std::string& arg : line) argv.push_back(arg.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int result = KelvaroMain(static_cast<int>(line.size()), argv.data());
    // The window system may have said something of its own first.
    const std::string told = testing::internal::GetCapturedStderr();
    // Compares just the end of the output. With 80 characters told and 60 expected, it starts at
    // 20; with 10 told, the minimum makes it start at 0 instead of wrapping below zero, which
    // would make substr throw.
    EXPECT_EQ(told.substr(told.size() - std::min(told.size(), c.told.size())), c.told) << told;
    EXPECT_EQ(result, 2);
  }
  EXPECT_TRUE(modals.opened.empty());
}

// --help and --version answer before anything else, with or without a display.
TEST(KelvaroMain, HelpAndVersionPrintAndEnd) {
  Environment environment;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.Set(name, nullptr);
  char help[] = "--help";
  char version[] = "--version";
  char* withHelp[] = {programName, help, nullptr};
  char* withVersion[] = {programName, version, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(KelvaroMain(2, withHelp), 0);
  const std::string usage = testing::internal::GetCapturedStdout();
  // rfind with position 0 can match at the very start and nowhere else, so the usage must be the
  // first thing printed.
  EXPECT_EQ(usage.rfind("Usage: kelvaro [FOLDER | FILE.cfg]\n", 0), 0u) << usage;
  testing::internal::CaptureStdout();
  EXPECT_EQ(KelvaroMain(2, withVersion), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), platform::VersionText("kelvaro"));
  EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST(KelvaroApp, InitInstanceAlwaysAnswersFalse) {
  Environment environment;
  environment.Set("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps a reference to this count, so the variable is declared before the
  // application and outlives it. The test makes the application itself because it calls
  // InitInstance() without going through main.
  int argc = 1;
  QApplication app(argc, arguments);
  uikit::ScriptedModals modals;
  modals.actions.push_back([](QDialog& d) { EXPECT_EQ(d.windowTitle(), "Kelvaro 1.3"); });
  CKelvaroApp theApp;
  // False does not mean that the sheet failed to open: the list of opened dialogs below shows that
  // it ran.
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"CKelvaro"}));
}

}  // namespace

// The check after the report's restart: the start script starts a real DICOM service (the
// toolkit's storescp, which answers verification requests), and Kelvaro asks it whether it
// answers; without a service it reports that nothing answered.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "kelvaro/res/resources.h"
#include "kelvaro/ui/server_check_dialog.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "tests/support/hostile_peer.h"
#include "tests/support/ports.h"
#include "tests/support/print_service.h"
#include "tests/support/when_ready.h"

namespace {

using kvtest::ReadReport;
using kvtest::ShownReport;

class ServerCheckAfterRestart : public kvtest::SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    kvtest::MakeValid(sheet->Configuration);
    sheet->Configuration.Port = kvtest::FreeLoopbackPort();
    sheet->ServerCheckTimeoutMs = 3000;
  }
  void TearDown() override {
    // The service the script started, if it started one (it is not a child of the test).
    if (std::filesystem::exists(dir / "server.pid")) {
      const std::string pid = kvtest::ReadFile(dir / "server.pid");
      if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
    }
    SheetTest::TearDown();
  }
  void WriteScript(const std::string& body) {
    kvtest::WriteFile(dir / "MORVIDA.bat", "#!/bin/sh\n" + body);
    std::filesystem::permissions(dir / "MORVIDA.bat", std::filesystem::perms::owner_all);
  }
  // A start script that runs `before`, then becomes the service: the check after the restart gets
  // its answer.
  void RestartAndExpectAnswerAfter(const std::string& before) {
    WriteScript("echo $$ > server.pid\n" + before + "exec storescp --aetitle DCMPRINTSRV --ignore " +
                std::to_string(sheet->Configuration.Port) + " >/dev/null 2>&1\n");
    sheet->ServerCheckTimeoutMs = 20000;
    SaveAndRestart();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text.rfind(
                  "The DICOM MORVIDA server answered.\n\nThe verification request (C-ECHO) to 'DCMPRINTSRV' on "
                  "127.0.0.1, port " + std::to_string(sheet->Configuration.Port) + " was answered after ", 0),
              0u)
        << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Information);
  }
  void SaveAndRestart() {
    prompts.files.push_back(Path("config.cfg"));
    modals.actions.push_back(ReadReport(report, true, true));
    EXPECT_TRUE(sheet->PressOk());
    ASSERT_TRUE(report.opened);
  }
  ShownReport report;
};

// The start script starts the service at once, or after a moment (while the script runs, the server
// may still be starting: the check waits for it).
TEST_F(ServerCheckAfterRestart, TheStartedServiceAnswers) { RestartAndExpectAnswerAfter(""); }
TEST_F(ServerCheckAfterRestart, TheCheckWaitsWhileTheScriptRuns) { RestartAndExpectAnswerAfter("sleep 0.3\n"); }

// A start script that ends without starting a server: once it has ended and no server process
// runs, a refused connection is told at once, not after the check's whole time.
TEST_F(ServerCheckAfterRestart, AScriptThatStartsNoServerIsToldAtOnce) {
  WriteScript("echo started > marker\n");
  sheet->ServerCheckTimeoutMs = 60000;
  SaveAndRestart();
  EXPECT_TRUE(kvtest::Appears(dir / "marker"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text,
            "Nothing is listening on 127.0.0.1, port " + std::to_string(sheet->Configuration.Port) +
                ".\n\nThe connection for a verification request (C-ECHO) to 'DCMPRINTSRV' was refused: the DICOM "
                "MORVIDA server is not running, or it listens on another port.");
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);
}


// The box stays unticked here, so closing the report ends the sheet without a message of either
// kind.
TEST_F(ServerCheckAfterRestart, NoRestartNoCheck) {
  prompts.files.push_back(Path("config.cfg"));
  modals.actions.push_back(ReadReport(report, false, true));
  EXPECT_TRUE(sheet->PressOk());
  EXPECT_TRUE(prompts.messages.empty());
}

// "Test server" on the DICOM page asks at the port the page shows, before the page is left.
class TestServerButton : public kvtest::SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    New();
    ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
    port = kvtest::FreeLoopbackPort();
    uikit::TypeText(*sheet, 1017, QString::number(port));
    sheet->ServerCheckTimeoutMs = 2000;
  }
  void TearDown() override {
    if (service > 0) {
      ::kill(service, SIGKILL);
      ::waitpid(service, nullptr, 0);
    }
    SheetTest::TearDown();
  }
  int port = 0;
  pid_t service = -1;
};

TEST_F(TestServerButton, AServiceOnTheTypedPortAnswers) {
  const std::string portText = std::to_string(port);
  std::vector<char*> argv = {const_cast<char*>("storescp"), const_cast<char*>("--aetitle"),
                             const_cast<char*>("DCMPRINTSRV"), const_cast<char*>("--ignore"),
                             const_cast<char*>(portText.c_str()), nullptr};
  ASSERT_EQ(posix_spawnp(&service, "storescp", nullptr, nullptr, argv.data(), environ), 0);
  ASSERT_TRUE(kvtest::AwaitListening(port));
  sheet->ServerCheckTimeoutMs = 20000;
  ASSERT_TRUE(uikit::Press(*sheet, 1300));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.rfind("The DICOM MORVIDA server answered.\n\nThe verification request (C-ECHO) to "
                                           "'DCMPRINTSRV' on 127.0.0.1, port " + portText, 0),
            0u)
      << prompts.messages[0].text;
  EXPECT_EQ(sheet->Configuration.Port, 104) << "the page was not left: nothing stored yet";
}

// No restart is under way: a refused connection is told at once, without the progress window.
TEST_F(TestServerButton, NothingOnThePortIsToldAtOnceAndABadPortIsRefused) {
  sheet->ServerCheckTimeoutMs = 60000;
  ASSERT_TRUE(uikit::Press(*sheet, 1300));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.rfind("Nothing is listening on 127.0.0.1, port " + std::to_string(port) + ".", 0),
            0u)
      << prompts.messages[0].text;
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);

  uikit::TypeText(*sheet, 1017, "70000");
  ASSERT_TRUE(uikit::Press(*sheet, 1300));
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, "Please enter an integer between 0 and 65535.\nField: Port") << "checked, not asked";
}

// While the check waits, its progress window is modal: a click on "Test server" does not start a
// check inside the check, and the sheet takes no input; its Cancel still ends the check.
TEST_F(TestServerButton, TheProgressWindowIsModalAndItsCancelEndsTheCheck) {
  // A port whose connections never come about: the check would go on waiting.
  kvtest::NoConnectionPort silent;
  uikit::TypeText(*sheet, 1017, QString::number(silent.port()));
  sheet->ServerCheckTimeoutMs = 20000;
  bool modal = false;
  std::chrono::steady_clock::time_point cancelled;
  kvtest::WhenReady(
      sheet.get(), [] { return qobject_cast<CServerCheckDialog*>(QApplication::activeModalWidget()) != nullptr; },
      [&] {
        auto* progress = qobject_cast<CServerCheckDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(progress, nullptr) << "no modal progress window";
        modal = progress->isVisible();
        QWidget* button = uikit::FindControl(sheet->m_Dicom, 1300);
        ASSERT_NE(button, nullptr);
        // A real click, as the window system delivers it, on the sheet's window.
        QWindow* window = sheet->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = button->mapTo(sheet.get(), button->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        cancelled = std::chrono::steady_clock::now();
        QTest::keyClick(progress->windowHandle(), Qt::Key_Escape);
      });
  ASSERT_TRUE(uikit::Press(*sheet, 1300));
  // A connection that does not come about is given up each second.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(1000 + 500))
      << "the check was cancelled within a second";
  EXPECT_TRUE(modal);
  ASSERT_EQ(prompts.messages.size(), 1u) << "one check only";
  EXPECT_EQ(prompts.messages[0].text.rfind("The check of the DICOM MORVIDA server was cancelled after ", 0), 0u)
      << prompts.messages[0].text;
}

// A server that has begun its answer and stalls: the window's Cancel ends the wait within a second
// all the same, long before the check's time.
TEST_F(TestServerButton, CancelEndsTheWaitForAStalledAnswer) {
  kvtest::PrintService print;
  std::string why;
  ASSERT_TRUE(print.Start(why)) << why;
  kvtest::HostilePeer stalling(kvtest::eHostile::StallMidPdu, print.port());
  uikit::TypeText(*sheet, 1017, QString::number(stalling.port()));
  sheet->ServerCheckTimeoutMs = 30000;
  std::chrono::steady_clock::time_point cancelled;
  kvtest::WhenReady(
      sheet.get(),
      [&] {
        return qobject_cast<CServerCheckDialog*>(QApplication::activeModalWidget()) != nullptr &&
               stalling.Connections() >= 1;
      },
      [&] {
        auto* progress = qobject_cast<CServerCheckDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(progress, nullptr) << "no modal progress window";
        ASSERT_GE(stalling.Connections(), 1) << "the answer is awaited";
        cancelled = std::chrono::steady_clock::now();
        QTest::mouseClick(uikit::FindControl(*progress, uikit::kIdCancel), Qt::LeftButton);
      });
  ASSERT_TRUE(uikit::Press(*sheet, 1300));
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.rfind("The check of the DICOM MORVIDA server was cancelled after ", 0), 0u)
      << prompts.messages[0].text;
}

}  // namespace

// The report after a save and the server restart it can ask for, with real processes:
// a server (a copy of a harmless program named tcpsrv.exe) and a start script that
// leaves a marker.
#include "tests/kelvaro/ui/sheet_fixture.h"

namespace {

using kvtest::ReadReport;
using kvtest::SheetTest;
using kvtest::ShownReport;
using kvtest::Child;

class ReportRestartTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    kvtest::MakeValid(sheet->Configuration);
    sheet->ServerCheckTimeoutMs = 200;  // nothing answers here: the check after a restart is brief
    kvtest::WriteStartScript(dir.path(), "marker", false);
  }
  // Saves under name, leaving the report as action decides.
  void SaveAs(const std::string& name, ShownReport& shown, bool tick, bool close) {
    prompts.files.push_back(Path(name));
    modals.actions.push_back(ReadReport(shown, tick, close));
    EXPECT_TRUE(sheet->PressOk());
    ASSERT_TRUE(shown.opened);
  }
};

TEST_F(ReportRestartTest, TickedAndClosedRestartsTheServer) {
  Child first(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child second(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  first.WaitUntilExecuted("tcpsrv.exe");
  second.WaitUntilExecuted("tcpsrv.exe");

  ShownReport shown;
  SaveAs("config.cfg", shown, true, true);

  EXPECT_TRUE(shown.restartEnabled);
  // Asked to end, which they do; the message after the restart says so before the server check.
  EXPECT_TRUE(first.EndedBy(SIGTERM));
  EXPECT_TRUE(second.EndedBy(SIGTERM));
  EXPECT_TRUE(kvtest::Appears(dir / "marker"));
  ASSERT_FALSE(prompts.messages.empty());
  const int low = std::min(first.pid(), second.pid()), high = std::max(first.pid(), second.pid());
  EXPECT_EQ(prompts.messages.back().text.rfind("Stopped tcpsrv.exe (process " + std::to_string(low) +
                                                   "): it ended after SIGTERM.\nStopped tcpsrv.exe (process " +
                                                   std::to_string(high) + "): it ended after SIGTERM.\n",
                                               0),
            0u)
      << prompts.messages.back().text;
}

// The report names the server of another folder, which a restart leaves running, and it does.
TEST_F(ReportRestartTest, TheServerOfAnotherFolderIsNamedAndLeftRunning) {
  std::filesystem::create_directory(dir / "elsewhere");
  Child own(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child other(kvtest::CopySleep(dir.path(), "tcpsrv.exe"), dir / "elsewhere", false);
  own.WaitUntilExecuted("tcpsrv.exe");
  other.WaitUntilExecuted("tcpsrv.exe");

  ShownReport shown;
  SaveAs("config.cfg", shown, true, true);

  const std::string named = "A restart stops only the server of this folder: tcpsrv.exe (process " +
                            std::to_string(other.pid()) + ") in " +
                            std::filesystem::canonical(dir / "elsewhere").string() + " is left running.\n\n";
  EXPECT_NE(shown.text.find(named), std::string::npos) << shown.text;
  EXPECT_TRUE(own.EndedBy(SIGTERM));
  EXPECT_TRUE(other.StillRunning());
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages.back().text.rfind("Stopped tcpsrv.exe (process " + std::to_string(own.pid()) +
                                                   "): it ended after SIGTERM.\n\n",
                                               0),
            0u)
      << prompts.messages.back().text;
}

// The server restarted is the one of the saved file's folder, whatever folder Kelvaro works in: its
// start script runs there and its server is stopped; the working folder's are left alone.
TEST_F(ReportRestartTest, TheSavedFilesFolderIsRestarted) {
  std::filesystem::create_directory(dir / "server");
  kvtest::WriteStartScript(dir / "server", "marker", true);
  Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"), dir / "server", false);
  Child here(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");
  here.WaitUntilExecuted("tcpsrv.exe");

  ShownReport shown;
  SaveAs("server/config.cfg", shown, true, true);

  EXPECT_TRUE(server.EndedBy(SIGTERM));
  EXPECT_TRUE(kvtest::Appears(dir / "server" / "marker"));
  EXPECT_TRUE(here.StillRunning());
  EXPECT_FALSE(std::filesystem::exists(dir / "marker")) << "the working folder's script is not run";
}

// Without a start script the restart is refused before anything is stopped, and it says so at
// once: no server check follows.
TEST_F(ReportRestartTest, WithoutAStartScriptNothingIsStopped) {
  std::filesystem::remove(dir / "MORVIDA.bat");
  Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");
  sheet->ServerCheckTimeoutMs = 60000;

  ShownReport shown;
  SaveAs("config.cfg", shown, true, true);

  EXPECT_TRUE(sheet->IsEnded()) << "the save itself succeeded";
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "The start script '" + (dir / "MORVIDA.bat").string() +
                                          "' does not exist: the DICOM MORVIDA server was not stopped.");
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Error);
  EXPECT_TRUE(server.StillRunning());
}

TEST_F(ReportRestartTest, LeavingWithEscRestartsNothing) {
  Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  ShownReport shown;
  SaveAs("config.cfg", shown, true, false);

  EXPECT_TRUE(sheet->IsEnded()) << "the save itself succeeded";
  EXPECT_TRUE(server.StillRunning(std::chrono::milliseconds(300)));
  EXPECT_FALSE(kvtest::Appears(dir / "marker", std::chrono::milliseconds(300)));
}

TEST_F(ReportRestartTest, UntickedRestartsNothing) {
  Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  ShownReport shown;
  SaveAs("config.cfg", shown, false, true);

  EXPECT_TRUE(shown.restartEnabled);
  EXPECT_TRUE(server.StillRunning(std::chrono::milliseconds(300)));
  EXPECT_FALSE(kvtest::Appears(dir / "marker", std::chrono::milliseconds(300)));
}

TEST_F(ReportRestartTest, AnotherFileNameCannotRestart) {
  // CONFIG.CFG is another file than the config.cfg the start script reads: a restart would
  // run the server on the old configuration.
  Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  ShownReport other;
  SaveAs("config2.cfg", other, true, true);  // the click on the greyed box does nothing
  EXPECT_FALSE(other.restartEnabled);

  sheet = std::make_unique<CKelvaro>("Kelvaro 1.3");
  sheet->Create();
  kvtest::MakeValid(sheet->Configuration);
  ShownReport upper;
  SaveAs("CONFIG.CFG", upper, true, true);
  EXPECT_FALSE(upper.restartEnabled);
  EXPECT_NE(upper.text.find("!!! The new configuration file was not saved as 'config.cfg'. !!!"), std::string::npos)
      << upper.text;

  EXPECT_TRUE(server.StillRunning(std::chrono::milliseconds(300)));
  EXPECT_FALSE(kvtest::Appears(dir / "marker", std::chrono::milliseconds(300)));
}

}  // namespace

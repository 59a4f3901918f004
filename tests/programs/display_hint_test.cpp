// Started without a display that answers, each program says how to run it and ends with 1;
// --help and --version of every program print and end without one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <regex>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  // Stays -1 when the command could not be launched or did not exit normally, so it cannot be
  // mistaken for an exit status.
  int status = -1;
  std::string output;
};

// The command goes through a shell. The environment text is inserted as it is, so a value with
// spaces must bring its own quotes; the program is put between single quotes.
Outcome RunProgram(const std::string& program, const std::string& environment) {
  Outcome run;
  // env applies its removals before the assignments, so a case can set KV_LAUNCHER again. DISPLAY
  // is not removed, so each caller must give it a value.
  const std::string command =
      "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KV_LAUNCHER " + environment + " '" + program + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  std::array<char, 512> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) run.output.append(buffer.data(), n);
  // Output has been read to its end by now, so the program cannot be stuck on a full pipe while
  // pclose waits for it.
  const int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DisplayHint, NoDisplayOrOneThatDoesNotAnswerGivesTheHint) {
  const struct {
    std::string program;
    std::string withoutDisplay;
  } programs[] = {
      {KV_KELVARO, "Without any display, kelvaroctl reads, checks and changes the configuration (kelvaroctl --help).\n"},
      {KV_LUMETRA, "Without any display, lumetra-calibrate computes a printer's gray curve from measured densities "
                   "(lumetra-calibrate --help).\n"},
  };
  for (const auto& [program, withoutDisplay] : programs) {
    // Keeps the part after the last slash; without a slash, npos + 1 wraps to 0 and the whole name
    // is kept. The launcher holds a space, hence the quotes around it in the third case.
    const std::string launcher = "/opt/k/run " + program.substr(program.rfind('/') + 1);
    const struct {
      std::string environment;
      std::string reason;
      // The command the hint must suggest: the program's own path, or the launcher's text when
      // KV_LAUNCHER is set.
      std::string command;
    } cases[] = {
        {"DISPLAY=", "No display found (DISPLAY and WAYLAND_DISPLAY are empty).", program},
        {"DISPLAY=:87", "The display ':87' does not answer.", program},
        {"DISPLAY= KV_LAUNCHER='" + launcher + "'", "No display found", launcher},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(program + " " + c.environment);
      Outcome run = RunProgram(program, c.environment);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("X11 forwarding:\n  ssh -X "), std::string::npos) << run.output;
      // The space before and the newline after pin the end of the line, so a command with anything
      // added behind it fails.
      EXPECT_NE(run.output.find(" " + c.command + "\nor, in scripts, under a virtual display:\n"), std::string::npos)
          << run.output;
      EXPECT_NE(run.output.find("xvfb-run -a " + c.command + "\n" + withoutDisplay), std::string::npos) << run.output;
      // Qt's VNC platform listens without a password on every interface: never suggested.
      EXPECT_EQ(run.output.find("VNC"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("vnc"), std::string::npos) << run.output;
    }
  }
}

TEST(ProgramInfo, HelpAndVersionPrintAndEndWithoutADisplay) {
  const struct {
    std::string program;
    std::string name;
    std::string usage;
  } programs[] = {
      {KV_KELVARO, "kelvaro", "Usage: kelvaro [FOLDER | FILE.cfg]\n"},
      {KV_LUMETRA, "lumetra", "Usage: lumetra\n"},
      {KV_CALIBRATE, "lumetra-calibrate", "Usage: lumetra-calibrate MEASUREMENTS -o FILE"},
      {KV_KELVAROCTL, "kelvaroctl", "Usage: kelvaroctl [--config FILE] [--json] COMMAND [ARGUMENTS]\n"},
  };
  for (const auto& p : programs) {
    for (const char* option : {"--help", "-h"}) {
      // The quotes close and reopen those that RunProgram adds, so the shell sees '/path/kelvaro'
      // '--help' as two words.
      const Outcome run = RunProgram(p.program + "' '" + option, "DISPLAY=");
      EXPECT_EQ(run.status, 0) << p.name << " " << option;
      // rfind from position 0 can match only at the start, so any message printed before the usage
      // text, even on standard error, fails the test.
      EXPECT_EQ(run.output.rfind(p.usage, 0), 0u) << p.name << ": " << run.output;
    }
    const Outcome run = RunProgram(p.program + "' '--version", "DISPLAY=");
    EXPECT_EQ(run.status, 0) << p.name;
    // The whole output must match: "kelvaro 1.2.3" and a newline passes, while "kelvaro 1.2" or an
    // extra line does not.
    EXPECT_TRUE(std::regex_match(run.output, std::regex(p.name + " [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.output;
  }
}

}  // namespace

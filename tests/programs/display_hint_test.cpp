// Started without a display that answers, each program says how to run it and ends with 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  // -1 cannot be an exit status, so it marks a program that was not started or did not end by
  // exiting.
  int status = -1;
  std::string output;
};

Outcome RunProgram(const std::string& program, const std::string& environment) {
  Outcome run;
  // The environment text stays unquoted so that the shell splits it into assignments for env; a
  // value with a space needs its own quotes, as KV_LAUNCHER has below. 2>&1 is needed because
  // popen captures standard output only.
  const std::string command =
      "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KV_LAUNCHER " + environment + " '" + program + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  std::array<char, 512> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) run.output.append(buffer.data(), n);
  const int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DisplayHint, NoDisplayOrOneThatDoesNotAnswerGivesTheHint) {
  for (const std::string program : {KV_KELVARO, KV_LUMETRA}) {
    // This takes the last path component. Without a slash, rfind gives npos, and npos + 1 wraps to
    // 0, which keeps the whole name.
    const std::string launcher = "/opt/k/run " + program.substr(program.rfind('/') + 1);
    const struct {
      std::string environment;
      std::string reason;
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
      // The line break in the search text makes sure that nothing follows the command on its line.
      EXPECT_NE(run.output.find("xvfb-run -a " + c.command + "\n"), std::string::npos) << run.output;
    }
  }
}

}  // namespace

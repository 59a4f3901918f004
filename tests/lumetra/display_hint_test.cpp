// Started without a display that answers, the program says how to run it and ends with 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  // Stays -1 when the pipe cannot be opened or the shell ends by a signal, so it can't pass for
  // the expected exit code 1.
  int status = -1;
  std::string output;
};

Outcome RunProgram(const std::string& environment) {
  Outcome run;
  // Variables inherited from the caller's session are removed first, so only the case's
  // assignments count; DISPLAY is not removed because each case sets it. Standard error joins the
  // captured output.
  const std::string command = "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KV_LAUNCHER " + environment + " '" +
                              KV_LUMETRA + "' 2>&1";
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
  const struct {
    const char* environment;
    const char* reason;
    // The command the hint must print: the program's own path, or the value of KV_LAUNCHER when
    // the case sets it.
    const char* command;
  } cases[] = {
      {"DISPLAY=", "No display found (DISPLAY and WAYLAND_DISPLAY are empty).", KV_LUMETRA},
      {"DISPLAY=:87", "The display ':87' does not answer.", KV_LUMETRA},
      {"DISPLAY= KV_LAUNCHER='/opt/k/run lumetra'", "No display found", "/opt/k/run lumetra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    Outcome run = RunProgram(c.environment);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    // The newline makes the command end its line, so extra trailing text fails.
    EXPECT_NE(run.output.find(std::string("xvfb-run -a ") + c.command + "\n"), std::string::npos) << run.output;
  }
}

}  // namespace

// A decimal comma for the C library's number functions (LC_NUMERIC), as a program that calls
// setlocale(LC_ALL, "") gets it under a German or French environment (Qt does that at start).
// An installed locale of that kind is taken when there is one; otherwise one that defines only
// the numbers is made with localedef (package locales) in a temporary folder (LOCPATH).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace kvtest {

// Sets LC_NUMERIC to a locale with a decimal comma for its lifetime; Active() tells whether
// that worked. The previous LC_NUMERIC and LOCPATH come back at the end.
class CommaNumericLocale {
 public:
  CommaNumericLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (Use(name)) return;
    }
    if (const char* locpath = std::getenv("LOCPATH")) previousLocpath_ = locpath;
    folder_ = std::make_unique<TempDir>("kv-locale-");
    WriteFile(*folder_ / "comma.src",
              "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    // -c: the other categories are left undefined on purpose.
    if (Run({"localedef", "-c", "-i", *folder_ / "comma.src", "-f", "UTF-8", *folder_ / "comma.UTF-8"})) {
      ::setenv("LOCPATH", folder_->path().c_str(), 1);
      Use("comma.UTF-8");
    }
  }
  ~CommaNumericLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    if (folder_) {
      if (previousLocpath_.empty()) ::unsetenv("LOCPATH");
      else ::setenv("LOCPATH", previousLocpath_.c_str(), 1);
    }
  }
  CommaNumericLocale(const CommaNumericLocale&) = delete;
  CommaNumericLocale& operator=(const CommaNumericLocale&) = delete;

  bool Active() const { return active_; }

 private:
  bool Use(const char* name) {
    if (std::setlocale(LC_NUMERIC, name) == nullptr) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    active_ = std::string(text) == "0,5";
    if (!active_) std::setlocale(LC_NUMERIC, previous_.c_str());
    return active_;
  }

  // Runs a program (no shell) and tells whether it ran and exited with 0; localedef exits with
  // 1 for the warnings about the undefined categories, which -c accepts.
  static bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  }

  std::string previous_;
  std::string previousLocpath_;
  std::unique_ptr<TempDir> folder_;
  bool active_ = false;
};

}  // namespace kvtest

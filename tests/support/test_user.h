// A user and a group of their own for one test ("kvt<pid>x<n>"), made with useradd and removed
// with userdel and groupdel when the object ends. Needs root: Made() is false otherwise (or when
// the tools are missing), with Why() saying so.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kvtest {

class TestUser {
 public:
  TestUser() {
    static int count = 0;
    name_ = "kvt" + std::to_string(::getpid()) + "x" + std::to_string(++count);
    if (::geteuid() != 0) {
      why_ = "making a user needs root";
      return;
    }
    // A system account of its own group, without a home or a login shell.
    if (Run({"useradd", "--system", "--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin", name_}) != 0) {
      why_ = "useradd " + name_ + " failed";
      return;
    }
    const passwd* user = ::getpwnam(name_.c_str());
    if (user == nullptr) {
      why_ = "the new user " + name_ + " cannot be found";
      return;
    }
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    made_ = true;
  }
  ~TestUser() {
    if (!made_) return;
    Run({"userdel", name_});
    if (::getgrnam(name_.c_str()) != nullptr) Run({"groupdel", name_});
  }
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  bool Made() const { return made_; }
  const std::string& Why() const { return why_; }
  const std::string& Name() const { return name_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }

 private:
  static int Run(std::vector<std::string> args) {
    const pid_t child = ::fork();
    if (child == 0) {
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string name_;
  std::string why_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool made_ = false;
};

}  // namespace kvtest

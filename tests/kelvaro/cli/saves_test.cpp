// What a save of kelvaroctl guarantees, tried as an administrator of a print server would, with
// the program itself on a real file system: eight writers at once, a writer that waits for
// another one's lock, files with nothing to build on, the owner, group, mode and links of the
// file, a full and a read-only file system (a tmpfs in a mount namespace of the test's own), a
// memory limit, the warnings and trimmed values of set, and restart --all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kelvaro/cli/json.h"
#include "kelvaro/config/config_backup.h"
#include "platform/file_lock.h"
#include "tests/kelvaro/cli/cli_fixture.h"
#include "tests/support/files.h"
#include "tests/support/pid_namespace.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

namespace {

namespace fs = std::filesystem;
using kvtest::Ctl;
using kvtest::CtlRun;

// How a child process is started: its umask, a limit of its address space and of the size of the
// files it writes (0: none).
struct sStart {
  mode_t umask = 022;
  rlim_t addressSpace = 0;
  rlim_t fileSize = 0;
};

struct sProgramRun {
  int status = -1;
  std::string out, err;
};

// Starts argv with its standard output and error in files of capture; returns its PID.
pid_t Start(const std::vector<std::string>& argv, const std::string& capture, const sStart& how = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open((capture + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((capture + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::umask(how.umask);
    if (how.addressSpace > 0) {
      const rlimit limit{how.addressSpace, how.addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    if (how.fileSize > 0) {
      const rlimit limit{how.fileSize, how.fileSize};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::signal(SIGXFSZ, SIG_DFL);  // as a shell starts it, whatever this test program does
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& arg : copy) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

sProgramRun Finish(pid_t pid, const std::string& capture) {
  sProgramRun run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = kvtest::ReadFile(capture + ".out");
  run.err = kvtest::ReadFile(capture + ".err");
  return run;
}

sProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const sStart& how = {}) {
  kvtest::TempDir capture("kv-saves-out-");
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return Finish(Start(argv, capture / "run", how), capture / "run");
}

sProgramRun RunCtlProgram(const std::vector<std::string>& args, const sStart& how = {}) {
  return RunProgram(KV_KELVAROCTL, args, how);
}

// The value of key in the configuration text (its first "key = value" line), "" when none.
std::string ValueIn(const std::string& text, const std::string& key) {
  const std::string line = "\r\n" + key + " = ";
  const std::size_t at = text.find(line);
  if (at == std::string::npos) return std::string();
  const std::size_t begin = at + line.size();
  return text.substr(begin, text.find("\r\n", begin) - begin);
}

bool CommandWorks(const std::vector<std::string>& argv) {
  kvtest::TempDir capture("kv-saves-out-");
  return Finish(Start(argv, capture / "probe"), capture / "probe").status == 0;
}

class Saves : public kvtest::CtlTest {};

// Eight administrators at once, each setting another key, twenty times, with set and with apply:
// every run that says it saved has its value in the file, none fails for another reason than a
// busy lock, and every save left its own complete backup (none was overwritten). The backup apply
// names in its answer is the one its own save made: the file as it was before its value.
TEST_F(Saves, EightWritersAtOnceLoseNothing) {
  const char* const keys[] = {"Copies", "Port", "LabelSize", "PositionX", "PositionY", "Label", "Text", "PrinterName"};
  constexpr int kRounds = 20;
  for (const std::string command : {"set", "apply"}) {
    SCOPED_TRACE(command);
    kvtest::WriteFile(Path("config.cfg"), Original());
    for (const auto& backup : kelvaro::config::ListBackups(Path("config.cfg"))) fs::remove(backup.Path);
    int saved = 0, busy = 0;
    std::set<std::string> namedBackups;
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::pair<pid_t, std::string>> runs;
      std::map<std::string, std::string> wanted;
      for (int i = 0; i < 8; ++i) {
        const std::string value = std::to_string(10 + round * 8 + i);
        wanted[keys[i]] = value;
        const std::string capture = Path("run" + std::to_string(i));
        std::vector<std::string> argv = {KV_KELVAROCTL, "--config", Path("config.cfg")};
        if (command == "set") {
          argv.insert(argv.end(), {"set", std::string(keys[i]) + "=" + value});
        } else {
          const std::string state = Path("state" + std::to_string(i) + ".json");
          kvtest::WriteFile(state, "{\"settings\": {\"" + std::string(keys[i]) + "\": \"" + value + "\"}}");
          argv.insert(argv.end(), {"apply", state, "--json"});
        }
        runs.emplace_back(Start(argv, capture), capture);
      }
      std::vector<std::string> savedKeys;
      for (int i = 0; i < 8; ++i) {
        const sProgramRun run = Finish(runs[static_cast<size_t>(i)].first, runs[static_cast<size_t>(i)].second);
        if (run.status == 0) {
          savedKeys.push_back(keys[i]);
          // A value the file held already is no change: nothing is written, no backup made.
          if (command == "set") {
            if (run.out.rfind("No changes: ", 0) != 0) ++saved;
            continue;
          }
          const kelvaro::cli::Json answer = kelvaro::cli::Json::parse(run.out);
          if (!answer["changed"].get<bool>()) continue;
          ++saved;
          ASSERT_TRUE(answer["backup"].is_string()) << run.out;
          const std::string backup = answer["backup"];
          EXPECT_TRUE(namedBackups.insert(backup).second) << backup << " named by two saves";
          EXPECT_NE(ValueIn(kvtest::ReadFile(backup), keys[i]), wanted[keys[i]]) << backup << " is not the older file";
        } else {
          ++busy;
          EXPECT_EQ(run.status, 1) << run.err;
          EXPECT_NE(run.err.find("is being saved by process"), std::string::npos) << run.err;
        }
      }
      const std::string text = Bytes("config.cfg");
      for (const std::string& key : savedKeys) {
        EXPECT_EQ(ValueIn(text, key), wanted[key]) << "round " << round << ": the save of " << key << " was lost";
      }
    }
    const std::vector<kelvaro::config::sBackupFile> backups = kelvaro::config::ListBackups(Path("config.cfg"));
    EXPECT_EQ(static_cast<int>(backups.size()), saved) << "one backup for every save";
    std::set<std::string> contents;
    for (const auto& backup : backups) contents.insert(kvtest::ReadFile(backup.Path));
    EXPECT_EQ(static_cast<int>(contents.size()), saved) << "every backup holds another version";
    std::printf("%s: 8 writers x %d rounds: %d saved, %d found the file busy\n", command.c_str(), kRounds, saved,
                busy);
  }
}

// A second writer waits for the lock as long as --wait says, then fails with status 1 naming the
// process that holds it; nothing is written. A dry run needs no lock.
TEST_F(Saves, AWriterWaitsForTheLockThenNamesItsHolder) {
  platform::FileLock held;
  ASSERT_EQ(held.Acquire(Path("config.cfg"), 0), platform::FileLock::Result::Locked);
  const std::string message = "kelvaroctl: 'config.cfg' is being saved by process " + std::to_string(::getpid()) +
                              "; nothing was written.\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set", "Copies=3", "--wait", "0.2"},
           {"printer", "remove", "LASER1", "--wait=0"},
           {"restore", "config.bak", "--wait", "0"},
           {"apply", "state.json", "--wait", "0"},
           {"backups", "prune", "--keep", "0", "--wait", "0"}}) {
    SCOPED_TRACE(args[0]);
    if (args[0] == "restore" || args[0] == "backups") kvtest::WriteFile(Path("config.bak"), "a backup\r\n");
    if (args[0] == "apply") kvtest::WriteFile(Path("state.json"), R"({"settings": {"Copies": 3}})");
    const sProgramRun run = RunCtlProgram(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, message);
  }
  EXPECT_EQ(Bytes("config.cfg"), Original());
  EXPECT_TRUE(Exists("config.bak")) << "the backup prune did not remove";
  // Dry runs need no lock (status 3: the file would change).
  EXPECT_EQ(RunCtlProgram({"set", "Copies=3", "--dry-run"}).status, 3);
  EXPECT_EQ(RunCtlProgram({"apply", "state.json", "--check"}).status, 3);
  EXPECT_EQ(Bytes("config.cfg"), Original());

  const CtlRun bad = Ctl({"set", "Copies=3", "--wait", "soon"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "kelvaroctl: --wait 'soon': a number of seconds from 0 to 3600\n");
  held.Release();
  EXPECT_EQ(RunCtlProgram({"set", "Copies=3", "--wait", "0"}).status, 0);
  EXPECT_EQ(ValueIn(Bytes("config.cfg"), "Copies"), "3");
}

// An empty file, or one of comments only, is nothing to build on: every command that changes the
// file refuses it (status 2) and writes nothing. A file with CR-only line ends is read line by
// line and saved with CR LF.
TEST_F(Saves, NothingToBuildOnIsRefusedAndCrOnlyLineEndsAreRead) {
  for (const std::string& content : {std::string(), std::string("; nothing but a comment\r\n\r\n")}) {
    SCOPED_TRACE(content.empty() ? "empty" : "comments only");
    kvtest::WriteFile(Path("config.cfg"), content);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"set", "Copies=6"},
             {"printer", "add", "LASER9", "--address", "h", "--queue", "q", "--description", "d"},
             {"paper", "add", "A5", "--size", "A5"},
             {"header", "add", "LOGO2", "logo2.bmp"}}) {
      const CtlRun run = Ctl(args);
      EXPECT_EQ(run.status, 2) << args[0];
      EXPECT_EQ(run.err, "kelvaroctl: 'config.cfg' does not look like a configuration file (it is empty or holds only "
                         "comments); nothing was written\n")
          << args[0];
    }
    EXPECT_EQ(Bytes("config.cfg"), content);
    EXPECT_FALSE(Exists("config.bak"));
  }

  std::string crOnly = Original();
  crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
  kvtest::WriteFile(Path("config.cfg"), crOnly);
  const CtlRun run = Ctl({"set", "Copies=6"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Bytes("config.cfg"), kvtest::WithLine(Original(), "Copies = " + ValueIn(Original(), "Copies"), "Copies = 6"))
      << "every printer and paper size of the file kept";
  EXPECT_EQ(Bytes("config.bak"), crOnly);
}

// A configuration of the server's user and group, readable by them only, stays theirs with the
// same mode after a save and a restore by root, whatever root's umask; so does its backup. A
// symbolic link stays one, its file gets the change, the backup beside the link is a regular file.
TEST_F(Saves, OwnerGroupModeAndLinksStay) {
  kvtest::TestUser server;
  if (!server.Made()) GTEST_SKIP() << server.Why();
  ASSERT_EQ(::chown(Path("config.cfg").c_str(), server.Uid(), server.Gid()), 0);
  ASSERT_EQ(::chmod(Path("config.cfg").c_str(), 0640), 0);
  const auto expectServers = [&](const std::string& name) {
    struct stat info {};
    ASSERT_EQ(::lstat(Path(name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_uid, server.Uid()) << name;
    EXPECT_EQ(info.st_gid, server.Gid()) << name;
    EXPECT_EQ(info.st_mode & 07777, 0640u) << name;
  };
  sStart strict;
  strict.umask = 077;
  ASSERT_EQ(RunCtlProgram({"set", "Copies=6"}, strict).status, 0);
  expectServers("config.cfg");
  expectServers("config.bak");
  sStart open;
  open.umask = 0;
  const sProgramRun restored = RunCtlProgram({"restore", "config.bak"}, open);
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(Bytes("config.cfg"), Original());
  expectServers("config.cfg");
  expectServers("config.bk2");

  fs::create_directory(Path("real"));
  fs::rename(Path("config.cfg"), Path("real/config.cfg"));
  fs::create_symlink("real/config.cfg", Path("config.cfg"));
  for (const char* name : {"config.bak", "config.bk2"}) fs::remove(Path(name));
  ASSERT_EQ(RunCtlProgram({"set", "Copies=7"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(Path("config.cfg")));
  EXPECT_EQ(ValueIn(Bytes("real/config.cfg"), "Copies"), "7");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path("config.bak"))));
  EXPECT_EQ(Bytes("config.bak"), Original());
  expectServers("real/config.cfg");
}

// A tmpfs of 64 KiB in a mount namespace of its own holding the fixture as config.cfg, made
// full or read-only by setup (shell commands on "$1", the mount point); runs kelvaroctl set there.
// Says what it answered, whether config.cfg kept its bytes and what the tmpfs holds.
struct sOnTmpfs {
  bool ran = false;
  std::string why;
  sProgramRun run;
  bool unchanged = false;
  std::string names;
};

sOnTmpfs SetOnTmpfs(const std::string& setup, const std::string& fixture) {
  sOnTmpfs result;
  if (::geteuid() != 0) {
    result.why = "mounting a tmpfs in a new mount namespace needs root";
    return result;
  }
  if (!CommandWorks({"/usr/bin/unshare", "-m", "--propagation", "private", "true"})) {
    result.why = "unshare -m is not permitted here (no mount namespaces)";
    return result;
  }
  kvtest::TempDir mount("kv-saves-tmpfs-"), capture("kv-saves-out-");
  const std::string script =
      "export LC_ALL=C; mount -t tmpfs -o size=64k kvsaves \"$1\" && cp \"$2\" \"$1/config.cfg\" && " + setup +
      " && { \"$3\" --config \"$1/config.cfg\" set Copies=6 >\"$4/run.out\" 2>\"$4/run.err\"; echo $? >\"$4/status\"; "
      "cmp -s \"$2\" \"$1/config.cfg\" && echo same >\"$4/cmp\"; ls -A \"$1\" | tr '\\n' ' ' >\"$4/names\"; }";
  const sProgramRun shell = RunProgram("/usr/bin/unshare", {"-m", "--propagation", "private", "sh", "-c", script, "sh",
                                                            mount.path(), fixture, KV_KELVAROCTL, capture.path()});
  if (!fs::exists(capture / "status")) {
    result.why = "the tmpfs could not be set up: " + shell.err;
    return result;
  }
  result.ran = true;
  result.run.status = std::stoi(kvtest::ReadFile(capture / "status"));
  result.run.err = kvtest::ReadFile(capture / "run.err");
  result.unchanged = fs::exists(capture / "cmp");
  result.names = kvtest::ReadFile(capture / "names");
  // What the namespace's file system held is gone with it.
  EXPECT_TRUE(fs::is_empty(mount.path()));
  const std::string folder = mount.path();
  result.run.err = std::regex_replace(result.run.err, std::regex(folder), "TMPFS");
  return result;
}

// The full disk of an administrator's report: config.cfg keeps every byte, no temporary file or
// backup is left, and the message says so. A read-only file system is named as such.
TEST_F(Saves, AFullOrReadOnlyFileSystemChangesNothing) {
  const struct {
    const char* what;
    const char* setup;
    std::string err;
    const char* names;
  } cases[] = {
      {"full", "{ dd if=/dev/zero of=\"$1/filler\" bs=4k 2>/dev/null; true; }",
       "kelvaroctl: File could not be opened: Disk full while accessing TMPFS/config.cfg. Nothing was changed.\n",
       ".config.cfg.lock config.cfg filler "},
      {"out of inodes",
       "{ mount -o remount,nr_inodes=16 \"$1\" && mkdir \"$1/fill\" && i=0 && "
       "while true 2>/dev/null >\"$1/fill/$i\"; do i=$((i+1)); done; true; }",
       "kelvaroctl: File could not be opened: The file system of the folder TMPFS has room for no more files (no free "
       "inodes, df -i), and a save of TMPFS/config.cfg makes one there. Nothing was changed.\n",
       "config.cfg fill "},
      {"read-only", "mount -o remount,ro \"$1\"",
       "kelvaroctl: File could not be opened: TMPFS/config.cfg is on a read-only file system. Nothing was changed.\n",
       "config.cfg "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sOnTmpfs result = SetOnTmpfs(c.setup, kvtest::DataPath("server.cfg"));
    if (!result.ran) GTEST_SKIP() << result.why;
    EXPECT_EQ(result.run.status, 1);
    EXPECT_EQ(result.run.err, c.err);
    EXPECT_TRUE(result.unchanged) << "config.cfg must keep its bytes";
    EXPECT_EQ(result.names, c.names) << "no temporary file and no backup are left";
  }
}

// Out of memory is an error, not a crash: a configuration or a measurement file too large for the
// memory the program may have ends it with one line naming the file and the status a file that
// cannot be read gets (kelvaroctl 2, lumetra-calibrate 1), not with an abort.
#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif
TEST_F(Saves, OutOfMemoryIsAnErrorNamingTheFile) {
#if defined(KV_ADDRESS_SANITIZER)
  GTEST_SKIP() << "an AddressSanitizer build reserves far more address space than a small limit allows";
#else
  // The smallest address space the program starts in, then 16 MiB more: not enough for 24 MB.
  const auto startsWithin = [](const std::string& program, rlim_t bytes) {
    sStart how;
    how.addressSpace = bytes;
    return RunProgram(program, {"--version"}, how).status == 0;
  };
  const auto limitFor = [&](const std::string& program) {
    rlim_t low = 1 << 20, high = rlim_t{1} << 31;
    if (!startsWithin(program, high)) return rlim_t{0};
    while (high - low > (rlim_t{1} << 20)) {
      const rlim_t middle = low + (high - low) / 2;
      (startsWithin(program, middle) ? high : low) = middle;
    }
    return high + (rlim_t{16} << 20);
  };

  std::string printers;
  for (int n = 1; n <= 60000; ++n) {
    printers += "[Printer-" + std::to_string(n) + "]\r\nDescription = printer number " + std::to_string(n) +
                " on the long corridor of the west wing\r\nPrinterAETitle = P" + std::to_string(n) +
                "\r\nPrinterAddress = host" + std::to_string(n) + ".example\r\nPrinterQueue = queue\r\n"
                "UseGrayGraduation = NO\r\nGrayGraduationFile = \r\nUseColorGraduation = NO\r\n"
                "ColorGraduationFile = \r\nUseRedGraduation = NO\r\nRedGraduationFile = \r\n"
                "UseGreenGraduation = NO\r\nGreenGraduationFile = \r\nUseBlueGraduation = NO\r\n"
                "BlueGraduationFile = \r\n\r\n";
  }
  const std::string original = Original();
  const std::size_t at = original.find("[[[DICOM]]]");
  ASSERT_NE(at, std::string::npos);
  const std::string big = original.substr(0, at) + printers + original.substr(at);
  ASSERT_GT(big.size(), 20u << 20);
  kvtest::WriteFile(Path("big.cfg"), big);

  sStart limited;
  limited.addressSpace = limitFor(KV_KELVAROCTL);
  ASSERT_GT(limited.addressSpace, 0u);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--config", "big.cfg", "check"}, {"--config", "big.cfg", "set", "Copies=6"}}) {
    SCOPED_TRACE(args[2]);
    const sProgramRun run = RunCtlProgram(args, limited);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "kelvaroctl: Not enough memory to work on 'big.cfg'.\n");
  }
  EXPECT_EQ(Bytes("big.cfg"), big);
  EXPECT_FALSE(Exists("big.bak"));

  std::string measurements = "max 255\n";
  for (int i = 0; i < 3000000; ++i) measurements += std::to_string(i % 256) + " 0.5\n";
  kvtest::WriteFile(Path("big.meas"), measurements);
  limited.addressSpace = limitFor(KV_LUMETRA_CALIBRATE);
  const sProgramRun run = RunProgram(KV_LUMETRA_CALIBRATE, {Path("big.meas"), "-o", Path("out.grd")}, limited);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "lumetra-calibrate: " + Path("big.meas") + ": not enough memory to work on it; nothing was written\n");
  EXPECT_FALSE(Exists("out.grd"));
#endif
}

// A file size limit (ulimit -f) below the new file's size: the save ends with a message naming
// the file and the limit and a status that is no signal's, the older file keeps its bytes and no
// temporary file is left, for kelvaroctl's saves and restores and lumetra-calibrate's output.
TEST_F(Saves, AFileSizeLimitIsAnErrorNamingTheFile) {
  kvtest::WriteFile(Path("config.bak"), Original());
  kvtest::WriteFile(Path("in.meas"), "max 255\n0 3.05\n64 2.10\n128 1.12\n192 0.55\n255 0.21\n");
  const std::string olderCurve(4096, '#');
  kvtest::WriteFile(Path("out.grd"), olderCurve);
  const auto names = [this] {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != ".config.cfg.lock") found.insert(name);
    }
    return found;
  };
  const std::set<std::string> before = names();
  sStart limited;
  limited.fileSize = 1024;  // the configuration has 2.5 KB, the graduation file more than 1 KB
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string file;
  } cases[] = {
      {KV_KELVAROCTL, {"set", "Copies=4"}, 1, Path("config.cfg")},
      {KV_KELVAROCTL, {"restore", "config.bak"}, 1, Path("config.cfg")},
      {KV_LUMETRA_CALIBRATE, {Path("in.meas"), "-o", Path("out.grd")}, 1, Path("out.grd")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const sProgramRun run = RunProgram(c.program, c.args, limited);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.find("ulimit -f") != std::string::npos || run.err.find("File too large") != std::string::npos)
        << run.err;
    EXPECT_EQ(Bytes("config.cfg"), Original());
    EXPECT_EQ(Bytes("out.grd"), olderCurve);
    EXPECT_EQ(names(), before) << "a temporary file or a backup was left";
  }
}

// A named pipe under the configuration's name is no file: every command that reads or writes the
// configuration says so at once (a read would wait for a writer for ever) and leaves the pipe.
TEST_F(Saves, ANamedPipeAsTheConfigurationIsRefused) {
  kvtest::WriteFile(Path("config.bak"), Original());
  ASSERT_EQ(::unlink(Path("config.cfg").c_str()), 0);
  ASSERT_EQ(::mkfifo(Path("config.cfg").c_str(), 0644), 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"get", "Copies"}, {"check"}, {"set", "Copies=2"}, {"restore", "config.bak"}}) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> timed = {"10", KV_KELVAROCTL};
    timed.insert(timed.end(), args.begin(), args.end());
    const sProgramRun run = RunProgram("/usr/bin/timeout", timed);
    EXPECT_NE(run.status, 124) << "still waiting for the pipe after 10 seconds";
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(Path("config.cfg") + " is no file (a device, a pipe or a socket)."), std::string::npos)
        << run.err;
    EXPECT_EQ(fs::symlink_status(Path("config.cfg")).type(), fs::file_type::fifo);
  }
  EXPECT_EQ(Bytes("config.bak"), Original());
}

// set says what the check would now warn about that it did not before, and stores a value as the
// reader reads it back: the next save of something else leaves that line alone.
TEST_F(Saves, SetWarnsOfWhatTheNewValuesBringAndTrimsThem) {
  CtlRun run = Ctl({"set", "printer.LASER1.PrinterAETitle=ABCDEFGHIJKLMNOPQ"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "kelvaroctl: warning: Printer 1: the AE title 'ABCDEFGHIJKLMNOPQ' has 17 characters; DICOM allows "
                     "at most 16.\n")
      << "the warnings the file had before are not repeated";

  run = Ctl({"set", "Text=  padded value  ", "printer.COLOR.Description= Color laser "});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ValueIn(Bytes("config.cfg"), "Text"), "padded value");
  EXPECT_EQ(Ctl({"get", "printer.COLOR.Description"}).out, "Color laser\n");
  const std::string before = Bytes("config.cfg");
  run = Ctl({"set", "Copies=2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Bytes("config.cfg"), kvtest::WithLine(before, "Copies = " + ValueIn(before, "Copies"), "Copies = 2"))
      << "only the line of the value set changes";
}

// restart --all stops the servers of every folder (in a PID namespace of the test's own, where
// they are the test's only); without it the other folder's server is named and left running.
TEST_F(Saves, RestartAllStopsTheServersOfEveryFolder) {
  KV_RUN_IN_PRIVATE_PID_NAMESPACE();
  kvtest::WriteFile(Path("MORVIDA.bat"), "#!/bin/sh\nexit 0\n");
  fs::permissions(Path("MORVIDA.bat"), fs::perms::owner_all);
  fs::create_directory(Path("elsewhere"));
  const fs::path program = kvtest::CopySleep(dir_.path(), "tcpsrv.exe");
  const std::string elsewhere = fs::canonical(Path("elsewhere")).string();
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "--all" : "this folder");
    kvtest::Child own(program);
    kvtest::Child other(program, Path("elsewhere"), false);
    own.WaitUntilExecuted("tcpsrv.exe");
    other.WaitUntilExecuted("tcpsrv.exe");
    std::vector<std::string> args = {"restart", "--timeout", "1"};
    if (all) args.push_back("--all");
    const CtlRun run = Ctl(args);
    const std::string ownLine = "Stopped tcpsrv.exe (process " + std::to_string(own.pid()) + "): it ended after SIGTERM.\n";
    const std::string otherLine =
        all ? "Stopped tcpsrv.exe (process " + std::to_string(other.pid()) + ") in " + elsewhere +
                  ": it ended after SIGTERM.\n"
            : "Left running: tcpsrv.exe (process " + std::to_string(other.pid()) + ") in " + elsewhere +
                  ", the server of another folder (kelvaroctl restart --all stops it too).\n";
    EXPECT_EQ(run.out.rfind(ownLine + otherLine + "Started '" + Path("MORVIDA.bat") + "'.\n", 0), 0u) << run.out;
    EXPECT_TRUE(own.EndedBy(SIGTERM));
    if (all) {
      EXPECT_TRUE(other.EndedBy(SIGTERM));
    } else {
      EXPECT_TRUE(other.StillRunning());
    }
  }
}

}  // namespace

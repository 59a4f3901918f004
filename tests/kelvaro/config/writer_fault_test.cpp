// The save over an existing configuration under faults: the backup's second name (link) or the
// no-replace rename refused by a system-call filter (as in containers, sandboxes and file systems
// without hard links), and an injected error or kill at every system call of the save (strace).
// A save that fails leaves config.cfg byte for byte as it was, and neither a temporary file nor a
// backup; success is only reported with the new file complete and the older one as its backup.
// And what a power cut could undo: the save and the backup restore flush the data and then the
// folder (its names) before they report success.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "test_support.h"
#include "tests/support/strace_log.h"

namespace {

using kvtest::TempDir;

const char* const kOlder =
    ";\r\n; the older configuration, kept by every failed save\r\n[[[PRINTER]]]\r\n\r\n[[SETTINGS]]\r\n\r\n"
    "[GENERAL]\r\nPrinter = 0\r\n";

std::string NewText() { return kelvaro::config::ConfigFileText(sConfiguration()); }

// The names in dir, sorted, joined by blanks.
std::string Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

std::map<std::string, std::string> Fields(const std::string& output) {
  std::map<std::string, std::string> fields;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

// ---------------------------------------------------------------------------
// link and renameat2 refused by a seccomp filter, in a child process

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

// Makes link and linkat fail with linkError, and renameat2 with renameError, for this process
// (0: allowed). Everything else is allowed.
bool RefuseCalls(int linkError, int renameError) {
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  std::vector<std::pair<unsigned, int>> refused;
  if (renameError) refused.emplace_back(__NR_renameat2, renameError);
  if (linkError) {
    refused.emplace_back(__NR_linkat, linkError);
#ifdef __NR_link
    refused.emplace_back(__NR_link, linkError);
#endif
  }
  for (const auto& [call, error] : refused) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{};
  program.len = static_cast<unsigned short>(filter.size());
  program.filter = filter.data();
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

struct ChildSave {
  bool filtered = false;  // the filter could be installed
  bool ok = false;
  std::string report;
};

// Saves the defaults to path in a child process that runs under the filter.
ChildSave SaveInFilteredChild(const std::string& path, int linkError, int renameError) {
  ChildSave outcome;
  int fds[2];
  if (::pipe(fds) != 0) return outcome;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string text;
    if (!RefuseCalls(linkError, renameError)) {
      text = "nofilter";
    } else {
      std::string report;
      const bool ok = sConfiguration().WriteConfigFile(path, report);
      text = std::string(ok ? "1" : "0") + report;
    }
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[1024];
  ssize_t got;
  while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (text.empty() || text == "nofilter") return outcome;
  outcome.filtered = true;
  outcome.ok = text[0] == '1';
  outcome.report = text.substr(1);
  return outcome;
}

// A file system without hard links (or that refuses them for this user): the backup is a copy
// under the free name, made without replacing anything; without the no-replace rename too, the
// save cannot make a backup safely and changes nothing.
TEST(ConfigWriterFault, WithoutHardLinksTheBackupIsACopy) {
  if (kAuditArch == 0) GTEST_SKIP() << "no system-call filter for this processor in the test";
  for (const int linkError : {EPERM, EXDEV, EMLINK, ENOTSUP}) {
    for (const bool olderBackup : {false, true}) {
      SCOPED_TRACE(std::string(std::strerror(linkError)) + (olderBackup ? ", with an older config.bak" : ""));
      TempDir dir;
      const std::string path = dir / "config.cfg";
      kvtest::WriteFile(path, kOlder);
      if (olderBackup) kvtest::WriteFile(dir / "config.bak", "the first backup");
      const std::string backup = dir / (olderBackup ? "config.bk2" : "config.bak");

      const ChildSave save = SaveInFilteredChild(path, linkError, 0);
      if (!save.filtered) GTEST_SKIP() << "a seccomp filter cannot be installed here";
      EXPECT_TRUE(save.ok) << save.report;
      EXPECT_EQ(save.report, "An old configuration file was found and renamed.\nNew configuration:\t" + path +
                                 "\nOld configuration:\t" + backup + "\n");
      EXPECT_EQ(kvtest::ReadFile(backup), kOlder) << "the older file, byte for byte";
      EXPECT_EQ(kvtest::ReadFile(path), NewText());
      if (olderBackup) {
        EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "the first backup");
      }
      EXPECT_EQ(Names(dir.path()), olderBackup ? "config.bak config.bk2 config.cfg" : "config.bak config.cfg");
    }
  }
  for (const int renameError : {ENOSYS, EINVAL}) {
    SCOPED_TRACE(std::string("no hard links and renameat2: ") + std::strerror(renameError));
    TempDir dir;
    const std::string path = dir / "config.cfg";
    kvtest::WriteFile(path, kOlder);
    const ChildSave save = SaveInFilteredChild(path, EPERM, renameError);
    if (!save.filtered) GTEST_SKIP() << "a seccomp filter cannot be installed here";
    EXPECT_FALSE(save.ok);
    EXPECT_EQ(save.report.rfind("File could not be opened: The backup of " + path + " could not be made: ", 0), 0u)
        << save.report;
    EXPECT_EQ(kvtest::ReadFile(path), kOlder);
    EXPECT_EQ(Names(dir.path()), "config.cfg") << "no temporary file and no backup";
  }
}

// The backup's second name refused for a reason of its own (not "not supported"): the save ends
// with nothing changed. renameat2 not being there does not matter: the backup is a second name.
TEST(ConfigWriterFault, ARefusedBackupEndsTheSaveAndNoRenameat2IsNeeded) {
  if (kAuditArch == 0) GTEST_SKIP() << "no system-call filter for this processor in the test";
  for (const int error : {EIO, ENOSPC, EACCES}) {
    SCOPED_TRACE(std::strerror(error));
    TempDir dir;
    const std::string path = dir / "config.cfg";
    kvtest::WriteFile(path, kOlder);
    const ChildSave save = SaveInFilteredChild(path, error, 0);
    if (!save.filtered) GTEST_SKIP() << "a seccomp filter cannot be installed here";
    EXPECT_FALSE(save.ok);
    EXPECT_EQ(save.report.rfind("File could not be opened: ", 0), 0u) << save.report;
    EXPECT_NE(save.report.find("\nNothing was changed."), std::string::npos) << save.report;
    EXPECT_EQ(kvtest::ReadFile(path), kOlder);
    EXPECT_EQ(Names(dir.path()), "config.cfg");
  }
  TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(path, kOlder);
  const ChildSave save = SaveInFilteredChild(path, 0, ENOSYS);
  if (!save.filtered) GTEST_SKIP() << "a seccomp filter cannot be installed here";
  EXPECT_TRUE(save.ok) << save.report;
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), kOlder);
  EXPECT_EQ(kvtest::ReadFile(path), NewText());
}

// ---------------------------------------------------------------------------
// strace: an error or a kill at every system call of the save

// The file-system calls the save may make; the trace's other calls (memory, the loader) are
// not the save's own.
const std::set<std::string> kFileCalls = {
    "newfstatat", "fstatat64", "lstat",  "stat",     "statx",  "renameat2", "renameat", "rename",
    "linkat",     "link",      "unlink", "unlinkat", "openat", "open",      "creat",    "write",
    "writev",     "pwrite64",  "read",   "fsync",    "fdatasync", "fchmod", "fchown",   "readlink",
    "close"};

struct Call {
  std::string name;
  int when = 0;  // 1-based count of this call in the whole process, as strace's when= counts
};

bool StraceWorks(std::string& why) {
  const kvtest::ProcessResult run = kvtest::Run({"strace", "-qq", "-o", "/dev/null", "true"});
  if (!run.started || run.exitCode != 0) {
    why = "strace is missing or may not trace here (ptrace refused)";
    return false;
  }
  return true;
}

// The save's calls, from a trace of a run without faults between the two getppid marks.
std::vector<Call> CallsOfTheSave(const std::string& traceFile) {
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  int marks = 0;
  for (const kvtest::TracedCall& call : kvtest::ReadStraceLog(traceFile)) {
    const int when = ++seen[call.name];
    if (call.name == "getppid") {
      ++marks;
      continue;
    }
    if (marks == 1 && kFileCalls.count(call.name)) calls.push_back({call.name, when});
  }
  return marks == 2 ? calls : std::vector<Call>();
}

struct FaultRun {
  std::string fault;  // what was injected, for the failure message
  kvtest::ProcessResult process;
};

// Runs the helper's save under strace with the given inject options.
FaultRun RunSave(const TempDir& dir, const std::vector<std::string>& injections, const std::string& trace) {
  std::vector<std::string> argv = {"strace", "-qq", "-o", trace.empty() ? "/dev/null" : trace};
  // The leak checker of a sanitizer build cannot work under a tracer: off for the helper.
  const char* asan = std::getenv("ASAN_OPTIONS");
  argv.push_back("-E");
  argv.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  std::string fault;
  for (const std::string& injection : injections) {
    argv.push_back("-e");
    argv.push_back("inject=" + injection);
    fault += (fault.empty() ? "" : " ") + injection;
  }
  argv.push_back(kvtest::HelperPath());
  argv.push_back("save");
  argv.push_back(dir / "config.cfg");
  return {fault.empty() ? "none" : fault, kvtest::Run(argv)};
}

// The promise of the save, checked after one run.
void CheckOutcome(const TempDir& dir, const FaultRun& run, const std::string& newText, int& successes,
                  int& failures, int& kills) {
  SCOPED_TRACE("injected: " + run.fault);
  const std::string path = dir / "config.cfg";
  const std::string current = kvtest::Exists(path) ? kvtest::ReadFile(path) : "(none)";
  const std::string backup = kvtest::Exists(dir / "config.bak") ? kvtest::ReadFile(dir / "config.bak") : "(none)";
  const auto fields = Fields(run.process.output);
  const auto result = fields.find("result");
  if (result == fields.end()) {
    // Killed before it could say anything: config.cfg is one of the two complete versions (a
    // temporary file may be left: nobody was there to remove it).
    ++kills;
    EXPECT_TRUE(current == kOlder || current == newText)
        << "no complete configuration left: config.cfg is " << current.size() << " bytes";
    if (current == newText) {
      EXPECT_EQ(backup, kOlder) << "the new file is in place without the older one's backup";
    }
    // The next save leaves the file with one name of its own, and the older configuration in
    // config.bak: a backup name the killed save gave the file is not written over.
    const kvtest::ProcessResult next = kvtest::Run({kvtest::HelperPath(), "save", path});
    EXPECT_EQ(Fields(next.output)["result"], "1") << next.output;
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u) << "config.cfg still shares its data with a backup";
    if (current == kOlder || kvtest::Exists(dir / "config.bak")) {
      EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), kOlder) << "the older configuration's backup was changed";
    }
  } else if (result->second == "1") {
    ++successes;
    EXPECT_EQ(current, newText) << "success reported without the complete new file";
    EXPECT_EQ(backup, kOlder) << "success reported without the backup";
    EXPECT_EQ(Names(dir.path()), "config.bak config.cfg");
  } else if (fields.at("report").rfind("The configuration was saved to ", 0) == 0) {
    // The folder could not be flushed after the rename: the new file is in place, and the report
    // says so.
    ++failures;
    EXPECT_EQ(current, newText) << fields.at("report");
    EXPECT_EQ(backup, kOlder);
  } else {
    ++failures;
    EXPECT_EQ(fields.at("report").rfind("File could not be opened: ", 0), 0u) << fields.at("report");
    EXPECT_NE(fields.at("report").find("\\nNothing was changed."), std::string::npos) << fields.at("report");
    EXPECT_EQ(current, kOlder) << "a failed save changed config.cfg";
    EXPECT_EQ(Names(dir.path()), "config.cfg") << "a failed save left a temporary file or a backup";
  }
}

// ---------------------------------------------------------------------------
// strace: what reaches the disk before success is reported

// The calls of the helper run with args under strace (-y: descriptors with their paths), from
// the first getppid mark on; output receives what the helper printed.
std::vector<kvtest::TracedCall> TracedRun(const TempDir& dir, const std::vector<std::string>& injections,
                                          const std::vector<std::string>& args, std::string& output) {
  const std::string trace = dir / "trace";
  std::vector<std::string> argv = {"strace", "-qq", "-y", "-o", trace,
                                   "-e", "trace=openat,write,fsync,fdatasync,rename,renameat,renameat2,linkat,unlink,unlinkat,getppid"};
  const char* asan = std::getenv("ASAN_OPTIONS");
  argv.insert(argv.end(), {"-E", std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"});
  for (const std::string& injection : injections) argv.insert(argv.end(), {"-e", "inject=" + injection});
  argv.push_back(kvtest::HelperPath());
  argv.insert(argv.end(), args.begin(), args.end());
  const kvtest::ProcessResult run = kvtest::Run(argv);
  output = run.output;
  std::vector<kvtest::TracedCall> calls = kvtest::ReadStraceLog(trace);
  const int begin = kvtest::FindCall(calls, 0, {"getppid"}, {});
  calls.erase(calls.begin(), calls.begin() + std::max(begin, 0));
  return calls;
}

// A descriptor of PATH as strace -y shows it.
std::string Descriptor(const std::string& path) { return "<" + path + ">"; }

TEST(ConfigWriterFault, TheSaveFlushesDataThenFolderBeforeItReportsSuccess) {
  std::string why;
  if (!StraceWorks(why)) GTEST_SKIP() << why;
  for (const bool noLink : {false, true}) {
    SCOPED_TRACE(noLink ? "no hard links: the backup is a copy" : "the backup is a second name");
    TempDir dir;
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    const std::string file = folder + "/config.cfg";
    const std::string backup = folder + "/config.bak";
    const std::string temporary = folder + "/.config.cfg.";
    const std::string copy = folder + "/.config.bak.";
    kvtest::WriteFile(file, kOlder);
    std::string output;
    const auto calls = TracedRun(dir, noLink ? std::vector<std::string>{"linkat:error=EPERM"} : std::vector<std::string>{},
                                 {"save", file}, output);
    ASSERT_EQ(Fields(output)["result"], "1") << output;
    EXPECT_EQ(kvtest::ReadFile(backup), kOlder);
    // The new text written and flushed without a name (under a temporary name where links are
    // refused); the backup complete (a second name of the older file, or a flushed copy that takes
    // the free name) and its folder flushed; only then the new file takes a temporary name and at
    // once the file's name; the folder flushed; then the save returns.
    const int written = kvtest::FindNewFileCall(calls, 0, {"write"}, folder, temporary);
    const int dataFlushed = kvtest::FindNewFileCall(calls, written, {"fsync", "fdatasync"}, folder, temporary);
    if (!noLink) {
      EXPECT_GE(kvtest::FindCall(calls, 0, {"write"}, {"<" + folder + "/#"}), 0) << "the new file is written unnamed";
    }
    int backedUp = -1;
    if (noLink) {
      const int copied = kvtest::FindCall(calls, 0, {"write"}, {"<" + copy});
      const int copyFlushed = kvtest::FindCall(calls, copied, {"fsync", "fdatasync"}, {"<" + copy});
      backedUp = kvtest::FindCall(calls, copyFlushed, {"renameat2"}, {"\"" + copy, "\"" + backup + "\""});
      EXPECT_GE(copied, 0) << "the older bytes are copied";
      EXPECT_GT(copyFlushed, copied);
    } else {
      backedUp = kvtest::FindCall(calls, 0, {"linkat"}, {"\"" + file + "\"", "\"" + backup + "\""});
    }
    const int backupFlushed = kvtest::FindCall(calls, backedUp, {"fsync"}, {Descriptor(folder)});
    const int placed = kvtest::FindCall(calls, std::max(dataFlushed, backupFlushed), {"rename", "renameat", "renameat2"},
                                        {"\"" + temporary, "\"" + file + "\""});
    const int folderFlushed = kvtest::FindCall(calls, placed, {"fsync"}, {Descriptor(folder)});
    const int returned = kvtest::FindCall(calls, 1, {"getppid"}, {});
    EXPECT_GE(written, 0) << "the new file is written";
    EXPECT_GT(dataFlushed, written) << "the new file's data are flushed after they are written";
    EXPECT_GE(backedUp, 0) << "the older file gets its backup name";
    EXPECT_GT(backupFlushed, backedUp) << "the backup's name is flushed";
    EXPECT_GT(placed, std::max(dataFlushed, backupFlushed)) << "the file is replaced once both are on disk";
    if (!noLink) {
      const int named = kvtest::FindCall(calls, backupFlushed, {"linkat"}, {"<" + folder + "/#", "\"" + temporary});
      EXPECT_GT(named, backupFlushed) << "the new file is named after the backup is on disk";
      EXPECT_EQ(named + 1, placed) << "and takes the file's name right after";
    }
    EXPECT_GT(folderFlushed, placed) << "the folder is flushed after the rename";
    EXPECT_GT(returned, folderFlushed) << "success comes after the folder is flushed";
  }
}

TEST(ConfigWriterFault, TheRestoreFlushesDataThenFolderBeforeItReportsSuccess) {
  std::string why;
  if (!StraceWorks(why)) GTEST_SKIP() << why;
  TempDir dir;
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  const std::string file = folder + "/config.cfg";
  kvtest::WriteFile(file, "the current configuration\n");
  kvtest::WriteFile(folder + "/config.bak", kOlder);
  std::string output;
  const auto calls = TracedRun(dir, {}, {"restore", file, folder + "/config.bak"}, output);
  ASSERT_EQ(Fields(output)["result"], "1") << output;
  EXPECT_EQ(kvtest::ReadFile(file), kOlder);
  EXPECT_EQ(kvtest::ReadFile(folder + "/config.bk2"), "the current configuration\n");
  // The backup's copy is written and flushed (without a name), the current file kept as
  // config.bk2 and the folder flushed, then the copy takes the file's name, the folder is flushed
  // again, then the restore returns.
  const std::string temporary = folder + "/.config.cfg.";
  const int written = kvtest::FindNewFileCall(calls, 0, {"write"}, folder, temporary);
  const int dataFlushed = kvtest::FindNewFileCall(calls, written, {"fsync", "fdatasync"}, folder, temporary);
  const int kept = kvtest::FindCall(calls, 0, {"linkat"}, {"\"" + file + "\"", "\"" + folder + "/config.bk2\""});
  const int placed = kvtest::FindCall(calls, std::max(dataFlushed, kept), {"rename", "renameat", "renameat2"},
                                      {"\"" + temporary, "\"" + file + "\""});
  const int folderFlushed = kvtest::FindCall(calls, placed, {"fsync"}, {Descriptor(folder)});
  const int returned = kvtest::FindCall(calls, 1, {"getppid"}, {});
  EXPECT_GE(written, 0);
  EXPECT_GT(dataFlushed, written);
  EXPECT_GE(kept, 0) << "the current file is kept as a backup";
  EXPECT_GT(placed, std::max(dataFlushed, kept)) << "the copy takes the name once its data are on disk";
  EXPECT_GT(folderFlushed, placed) << "the folder is flushed after the names changed";
  EXPECT_GT(returned, folderFlushed) << "success comes after the folder is flushed";
}

TEST(ConfigWriterFault, ErrorOrKillAtEverySystemCallOfTheSave) {
  std::string why;
  if (!StraceWorks(why)) GTEST_SKIP() << why;
  const std::string newText = NewText();
  int runs = 0, successes = 0, failures = 0, kills = 0, leftTemporaries = 0;
  // Two ways through the save: the backup as a second name of the older file, and as a copy (no
  // hard links here: linkat refused on every call).
  for (const bool noLink : {false, true}) {
    SCOPED_TRACE(noLink ? "no hard links" : "hard links");
    const std::vector<std::string> base =
        noLink ? std::vector<std::string>{"linkat:error=EPERM"} : std::vector<std::string>{};

    // A run without injected faults lists the calls of the save.
    TempDir traced;
    kvtest::WriteFile(traced / "config.cfg", kOlder);
    const std::string traceFile = traced / "trace";
    const FaultRun clean = RunSave(traced, base, traceFile);
    ASSERT_EQ(Fields(clean.process.output)["result"], "1") << clean.process.output;
    const std::vector<Call> calls = CallsOfTheSave(traceFile);
    ASSERT_FALSE(calls.empty()) << "no system calls found between the marks";
    std::set<std::string> names;
    for (const Call& call : calls) names.insert(call.name);
    for (const char* needed : {"openat", "write", "fsync", "close", "rename"}) EXPECT_TRUE(names.count(needed)) << needed;
    EXPECT_TRUE(names.count(noLink ? "renameat2" : "linkat")) << "the older file gets its backup name";

    std::vector<std::string> faults = {"error=EIO", "error=ENOSPC", "signal=KILL"};
    for (const Call& call : calls) {
      if (noLink && call.name == "linkat") continue;  // fails on every call already
      for (const std::string& fault : faults) {
        TempDir dir;
        kvtest::WriteFile(dir / "config.cfg", kOlder);
        std::vector<std::string> injections = base;
        injections.push_back(call.name + ":" + fault + ":when=" + std::to_string(call.when));
        const FaultRun run = RunSave(dir, injections, "");
        ASSERT_TRUE(run.process.started);
        ++runs;
        // The new file has a name only from just before its rename: a kill at any other call
        // leaves no temporary file (the next save below may have made a backup).
        const bool leftBefore = Names(dir.path()).find(".config.cfg.") != std::string::npos;
        CheckOutcome(dir, run, newText, successes, failures, kills);
        if (!noLink && fault == "signal=KILL" && leftBefore) ++leftTemporaries;
      }
    }
    // Killed right after the last call of the save.
    TempDir dir;
    kvtest::WriteFile(dir / "config.cfg", kOlder);
    std::vector<std::string> injections = base;
    injections.push_back("getppid:signal=KILL:when=2");
    const FaultRun run = RunSave(dir, injections, "");
    ++runs;
    CheckOutcome(dir, run, newText, successes, failures, kills);
    EXPECT_EQ(kvtest::ReadFile(dir / "config.cfg"), newText) << "killed after the save: the new file is complete";
  }
  std::printf("fault injection: %d runs (%d reported success, %d reported failure, %d killed)\n", runs,
              successes, failures, kills);
  EXPECT_GT(failures, 0);
  EXPECT_GT(kills, 0);
  EXPECT_LE(leftTemporaries, 1) << "only a kill at the rename itself may leave the named new file";
}

}  // namespace

// Runs one writer scenario in a process of its own, so that a test can start it in a new mount
// namespace (unshare -m) or as another user (setpriv), and prints what happened as key=value lines.
//
//   config_test_helper probe                  exits 0 (can the helper be run at all?)
//   config_test_helper write PATH             writes the defaults to PATH
//   config_test_helper fulldisk DIR           DIR is a small, empty file system: writes a small
//                                             file, fills the rest of DIR, then saves again; says
//                                             whether the file kept its bytes and what DIR holds
//   config_test_helper save PATH              as write, with a getppid() call right before and
//                                             right after the save: the marks by which a system
//                                             call trace shows which calls belong to the save
//   config_test_helper restore PATH BACKUP    restores BACKUP to PATH between the same marks
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/config/config_backup.h"
#include "kelvaro/config/configuration.h"
#include "tests/support/files.h"

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

int Write(const std::string& path) {
  std::string report;
  const bool ok = sConfiguration().WriteConfigFile(path, report);
  std::printf("result=%d\nreport=%s\n", ok ? 1 : 0, Escape(report).c_str());
  return 0;
}

int Save(const std::string& path) {
  std::string report;
  ::getppid();
  const bool ok = sConfiguration().WriteConfigFile(path, report);
  ::getppid();
  std::printf("result=%d\nreport=%s\n", ok ? 1 : 0, Escape(report).c_str());
  std::fflush(stdout);  // said before anything at exit can end the process
  return 0;
}

int Restore(const std::string& path, const std::string& backup) {
  std::string report;
  ::getppid();
  const bool ok = kelvaro::config::RestoreBackup(path, backup, report);
  ::getppid();
  std::printf("result=%d\nreport=%s\n", ok ? 1 : 0, Escape(report).c_str());
  std::fflush(stdout);
  return 0;
}

int FullDisk(const std::string& dir) {
  const std::string path = dir + "/config.cfg";
  sConfiguration small;
  small.PrinterName = "the older configuration";
  std::string report;
  if (!small.WriteConfigFile(path, report)) {
    std::printf("setup=failed\nreport=%s\n", Escape(report).c_str());
    return 2;
  }
  const std::string older = kvtest::ReadFile(path);
  {
    // Every block left taken by another file.
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

  sConfiguration changed = small;
  changed.Copies = 6;
  changed.PrinterName = "a new configuration, a little longer than the older one";
  const bool ok = changed.WriteConfigFile(path, report);
  std::printf("result=%d\nreport=%s\n", ok ? 1 : 0, Escape(report).c_str());
  std::printf("unchanged=%d\n", kvtest::ReadFile(path) == older ? 1 : 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  std::printf("names=%s\n", joined.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "probe") return 0;
  if (command == "write" && argc == 3) return Write(argv[2]);
  if (command == "save" && argc == 3) return Save(argv[2]);
  if (command == "restore" && argc == 4) return Restore(argv[2], argv[3]);
  if (command == "fulldisk" && argc == 3) return FullDisk(argv[2]);
  std::fprintf(stderr, "usage: config_test_helper probe | write PATH | save PATH | restore PATH BACKUP | fulldisk DIR\n");
  return 64;
}

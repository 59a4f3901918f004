// Writer failure reports that need another user or a full disk. Both run the writer in a
// helper process: a full disk on a small tmpfs mounted in a mount namespace of its own
// (unshare -m, needs root), and a folder that may not be written to as the unprivileged user
// 65534 (setpriv).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "kelvaro/config/configuration.h"
#include "test_support.h"

namespace {

using kvtest::TempDir;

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

bool CommandWorks(const std::vector<std::string>& argv) {
  const kvtest::ProcessResult result = kvtest::Run(argv);
  return result.started && result.exitCode == 0;
}

TEST(ConfigWriterFailure, AFullDiskLeavesTheFileAsItWasAndNothingElse) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs in a new mount namespace needs root";
  if (!CommandWorks({"unshare", "-m", "--propagation", "private", "true"})) {
    GTEST_SKIP() << "unshare -m is not permitted here (no mount namespaces)";
  }
  if (!CommandWorks({"sh", "-c", "command -v mount >/dev/null"})) {
    GTEST_SKIP() << "the mount command is not installed";
  }
  TempDir dir;  // the mount point; the tmpfs exists only inside the helper's namespace
  const kvtest::ProcessResult run = kvtest::Run(
      {"unshare", "-m", "--propagation", "private", "sh", "-c",
       "mount -t tmpfs -o size=64k kvconfigtest \"$1\" && exec \"$2\" fulldisk \"$1\"", "sh", dir.path(),
       kvtest::HelperPath()});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto fields = Fields(run.output);
  EXPECT_EQ(fields.at("result"), "0") << run.output;
  EXPECT_EQ(fields.at("report"), "File could not be opened: Disk full while accessing " + dir.path() +
                                     "/config.cfg.\\nNothing was changed.");
  EXPECT_EQ(fields.at("unchanged"), "1") << "config.cfg must keep its bytes";
  EXPECT_EQ(fields.at("names"), "config.cfg filler") << "no temporary file and no backup are left";
  // Nothing of the namespace's file system is left behind.
  EXPECT_FALSE(kvtest::Exists(dir / "config.bak"));
}

// Runs the helper as user and group 65534 (nobody), or skips with the reason.
class AsNobody : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "setpriv to another user needs root (this run's file modes bind anyway)";
    if (!CommandWorks(Command({"probe"}))) {
      GTEST_SKIP() << "user 65534 cannot run " << kvtest::HelperPath()
                   << " (a directory on its path is not searchable by others)";
    }
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);  // root's, readable by others, writable by root only
  }
  static std::vector<std::string> Command(std::vector<std::string> args) {
    std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     kvtest::HelperPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  std::map<std::string, std::string> WriteAsNobody(const std::string& path) {
    const kvtest::ProcessResult run = kvtest::Run(Command({"write", path}));
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return Fields(run.output);
  }
  TempDir dir_;
};

// What a save says when the folder of the file may not be written to, whether the file may.
std::string FolderRefusal(const std::string& folder, const std::string& path) {
  return "File could not be opened: The folder " + folder + " may not be written to (a save makes the new file and "
         "the backup of " + path + " there).\\nNothing was changed.";
}

TEST_F(AsNobody, RefusedCreate) {
  const std::string path = dir_ / "config.cfg";
  const auto fields = WriteAsNobody(path);
  EXPECT_EQ(fields.at("result"), "0");
  EXPECT_EQ(fields.at("report"), FolderRefusal(dir_.path(), path));
  EXPECT_FALSE(kvtest::Exists(path));
}

TEST_F(AsNobody, AFolderThatMayNotBeWrittenToChangesNothing) {
  // Whether the file itself may be written (0666) or not (0644): the new file and the backup are
  // made in the folder, which says no. The message names the folder, not the file.
  for (const mode_t mode : {0644, 0666}) {
    SCOPED_TRACE(mode);
    const std::string path = dir_ / "config.cfg";
    kvtest::WriteFile(path, "older");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const auto fields = WriteAsNobody(path);
    EXPECT_EQ(fields.at("result"), "0");
    EXPECT_EQ(fields.at("report"), FolderRefusal(dir_.path(), path));
    EXPECT_EQ(kvtest::ReadFile(path), "older");
    EXPECT_FALSE(kvtest::Exists(dir_ / "config.bak"));
  }
}

}  // namespace

namespace {

TEST(ConfigWriterFailure, RefusedCreateAsThisUser) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores file modes; the AsNobody tests cover this as user 65534";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const std::string path = dir / "config.cfg";
  std::string report;
  EXPECT_FALSE(sConfiguration().WriteConfigFile(path, report));
  EXPECT_EQ(report, "File could not be opened: The folder " + dir.path() +
                        " may not be written to (a save makes the new file and the backup of " + path +
                        " there).\nNothing was changed.");
}

}  // namespace

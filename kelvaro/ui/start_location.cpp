/*
 * Turns the command line into a folder to work in and a file to propose, then makes that folder
 * current. Parsing only checks and records; EnterStartFolder changes the directory. The file's
 * full path is taken while parsing, because a relative name would mean another file afterwards.
 */
#include "kelvaro/ui/start_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path.h"

bool ParseStartArguments(const std::vector<std::string>& args, sStartLocation& location, std::string& error) {
  location = sStartLocation();
  std::vector<std::string> names;
  bool options = true;
  for (const std::string& arg : args) {
    // A lone "-" counts as a name. After the first "--" everything does, so "-- -x" names "-x".
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + arg + "' (kelvaro --help shows the usage)";
      return false;
    } else {
      names.push_back(arg);
    }
  }
  if (names.empty()) return true;
  if (names.size() > 1) {
    error = "more than one folder or file given ('" + names[0] + "', '" + names[1] + "')";
    return false;
  }
  const std::string& name = names[0];
  if (name.empty()) {
    error = "an empty folder or file name was given";
    return false;
  }
  if (platform::IsDirectory(name)) {
    location.Folder = name;
    return true;
  }
  std::string folder, file;
  platform::SplitPath(name, folder, file);
  if (file.empty()) {
    error = "'" + name + "' is not a folder";
    return false;
  }
  if (!folder.empty() && !platform::IsDirectory(folder)) {
    error = "the folder of '" + name + "' does not exist";
    return false;
  }
  struct stat info {};
  // A failing stat is accepted, as the file may not exist yet. stat follows links, so a link to a
  // regular file passes.
  if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = "'" + name + "' is neither a folder nor a file";
    return false;
  }
  location.Folder = folder;
  location.File = platform::FullPath(name);
  return true;
}

bool EnterStartFolder(const sStartLocation& location, std::string& error) {
  if (location.Folder.empty()) return true;
  if (::chdir(location.Folder.c_str()) != 0) {
    error = "cannot work in the folder '" + location.Folder + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

// The report shown after a configuration file has been written (or has failed to be).
#pragma once

#include <string>
#include <vector>

// True when the name part of path (after the last '/') is exactly "config.cfg": the
// name the server's start script reads. File names are case-sensitive here, so
// "CONFIG.CFG" is another file, which the script never reads.
bool IsServerConfigFileName(const std::string& path);

// The report text: the outcome, the writer's status text and the information
// block, with the warning about the file name when path is not "config.cfg", and
// after a failed write to "config.cfg" the reason why the restart is disabled. notes (one
// line each, such as servers of other folders a restart leaves running) come before the
// block's last line.
std::string BuildSaveReport(bool written, const std::string& status, const std::string& path,
                            const std::vector<std::string>& notes = {});

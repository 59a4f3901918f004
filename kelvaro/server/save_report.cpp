/*
 * Builds the text shown after a save, where the file's name and the write's outcome together
 * decide which explanation about the restart appears.
 */
#include "kelvaro/server/save_report.h"

bool IsServerConfigFileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // "/srv/config.cfg" gives "config.cfg"; a path without a slash is taken whole, and one ending in
  // a slash gives an empty name, which does not match.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name == "config.cfg";
}

std::string BuildSaveReport(bool written, const std::string& status, const std::string& path,
                            const std::vector<std::string>& notes) {
  std::string report = "Saving status:\t";
  report += written ? "SUCCESS\n\n" : "FAILED\n\n";
  report += status;
  report += "\n\n";
  report += "Information:\n\n";
  // The name is tested first, so a failed write under another name gets only this warning; the
  // failure itself still shows in the status above.
  if (!IsServerConfigFileName(path)) {
    report +=
        "!!! The new configuration file was not saved as 'config.cfg'. !!!\n"
        "'config.cfg' is the default filename used by the server start script. You have to "
        "rename the file manually or change the start script 'MORVIDA.bat'.\n";
    report += "'Start or restart the print server' was disabled.\n\n";
  } else if (!written) {
    // Nothing new for the server to start with.
    report +=
        "'Start or restart the print server' was disabled because the configuration file could not "
        "be written.\n\n";
  }
  for (const std::string& note : notes) report += note + "\n\n";
  report += "Restart the DICOM MORVIDA application to take effect of any changes in the configuration.";
  return report;
}

// Values a configuration can hold that the server or its print clients cannot use: AE titles
// DICOM does not allow or that are not unique, printer addresses that are no host name or IP
// address, graduation and header bitmap files that do not exist, numbers outside what the pages
// accept. These are warnings: they are shown before a save and by kelvaroctl check, but they do
// not stop a save (the five errors of ValidateConfiguration decide that). No Qt.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/configuration.h"

// Where a warning is corrected.
enum class eWarningPage { Printer, Paper, Dicom, Extra };

struct sConfigWarning {
  eWarningPage Page;
  std::string Text;  // one line without a line end, UTF-8 (the values it quotes converted)
};

// "" when DICOM allows aeTitle (Windows-1252) as an AE title: 1 to 16 characters of the default
// repertoire (ASCII without control characters and without the backslash), not only spaces.
// Otherwise why not: "is empty", "has 23 characters; DICOM allows at most 16", ...
std::string AETitleProblem(const std::string& aeTitle);

// Two AE titles name the same application entity: equal but for leading and trailing spaces,
// which DICOM does not count.
bool SameAETitle(const std::string& a, const std::string& b);

// "" when address is a host name (labels of letters, digits, '-' and '_', separated by dots) or
// an IPv4 or IPv6 address, by its syntax alone (nothing is looked up); otherwise why not.
std::string AddressProblem(const std::string& address);

// The path (Windows-1252) as the server opens it: a relative path from configFolder (a native
// path, UTF-8; empty: the current directory). The result is a native path.
std::string ServerPath(const std::string& path, const std::string& configFolder);
// "" when the file at ServerPath(path, configFolder) exists (a regular file, links followed);
// otherwise why not: "does not exist", "is not a file".
std::string FileProblem(const std::string& path, const std::string& configFolder);

// "the image distance 99999999 is outside 0 to 10000" for a value outside [min, max]; "" inside.
std::string RangeWarning(const std::string& what, double value, double min, double max);

// The warning of one value, as a field shows it when it is left and as the lines of
// ConfigurationWarnings say it after their subject: "the AE title 'X' has 23 characters; DICOM
// allows at most 16" (UTF-8, starting in lower case, without a full stop); "" when there is none.
// Values are Windows-1252.
std::string AETitleWarning(const std::string& aeTitle);
std::string AddressWarning(const std::string& address);
// what: the What of one of kGraduationFiles ("gray graduation file"), "bitmap file", ...
std::string FileWarning(const std::string& what, const std::string& path, const std::string& configFolder);
// The first other holder of the same AE title (SameAETitle): the server (when checkServer) or a
// printer other than the one at ownIndex (-1: none is skipped). "" when the title is unique.
std::string AETitleClashWarning(const std::string& aeTitle, const sConfiguration& configuration, int ownIndex,
                                bool checkServer);

// A warning as a message on its own: its first letter in upper case and a full stop.
std::string WarningSentence(const std::string& warning);

// Every warning of the configuration, in the order of the pages: printers (AE titles, their
// uniqueness, addresses, queues, graduation files), header bitmap files, the DICOM page (the
// server's AE title, copies, port), the Additional Settings page (the densities).
std::vector<sConfigWarning> ConfigurationWarnings(const sConfiguration& configuration,
                                                  const std::string& configFolder);

// The warnings of a configuration before and after a change, each as ConfigurationWarnings gives
// them. What a printer entry or header bitmap warns of on its own (its AE title, address, queue and
// files) is found once for an entry that is the same, at the same place, before and after.
void ChangeWarnings(const sConfiguration& before, const sConfiguration& after, const std::string& configFolder,
                    std::vector<sConfigWarning>& beforeWarnings, std::vector<sConfigWarning>& afterWarnings);

// The warnings' texts one a line (no line end after the last), as the review before a save shows
// them.
std::string WarningLines(const std::vector<sConfigWarning>& warnings);

// The folder of a configuration file's path (native), "" for a bare file name.
std::string ConfigFolderOf(const std::string& configPath);

// The choice of a printer entry of the print server's configuration, as "Use for printer..." and
// "Print target..." offer it: the configuration file (an edit with a "..." button) and its
// printer entries (a drop-down list).
#pragma once

#include <string>
#include <vector>

namespace uikit {
class DropDownList;
}

// The configuration the choice starts from: config.cfg in the current folder when there is one
// (where the server's start script runs it), otherwise none.
std::string DefaultServerConfig();

// Lets the user choose the configuration file, starting from path; true when one was chosen.
bool ChooseServerConfig(std::string& path);

// Fills list with the printer entries of the configuration at path (UTF-8), keeping the entry
// chosen before when it is still there, else choosing the first; printers receives them.
void FillPrinterEntries(uikit::DropDownList& list, const std::string& path, std::vector<std::string>& printers);

// Why no printer entry is chosen ("Choose the configuration file...", the reader's error, "...
// has no printer entry"); "" when one is.
std::string NoPrinterEntryReason(const uikit::DropDownList& list, const std::string& path);

// For the gallery: a small configuration with the printer entries FILMPRINT1 and LASER2 (with
// grayCurve, FILMPRINT1 applies a gray curve), written once into a folder that is removed when
// the program ends; its path.
std::string GalleryServerConfig(bool grayCurve);

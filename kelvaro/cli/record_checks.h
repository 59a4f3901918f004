// The checks the Add/Edit Printer and Add/Edit Paper Size dialogs make when they are saved, for
// entries changed on the command line (set, apply), and the rule that ties the color graduation
// to the red, green and blue ones.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/cli/command.h"
#include "kelvaro/config/configuration.h"

namespace kelvaro::cli {

// Each problem as "<shown>: <the dialog's message>".
void CheckPrinter(const sPrinter& p, const std::string& shown, std::vector<std::string>& errors);
// A paper without a label is a warning (the dialog's question), told through ctx, when errors holds
// nothing yet.
void CheckPaper(const sPaper& p, const std::string& shown, std::vector<std::string>& errors, const sContext& ctx);

// A header bitmap's name, as CheckPaper checks a paper size's.
void CheckHeader(const sHeader& h, const std::string& shown, std::vector<std::string>& errors);

// "" when name can head a section of the file and be read back as it is; otherwise why not. The
// reader ends a heading's name at its first ']' and counts the '[' it begins with as the level.
std::string SectionNameProblem(const std::string& name);

// UseRedGraduation, UseGreenGraduation or UseBlueGraduation: what the color graduation stands for
// while it is set (they stay clear then, as in the Add/Edit Printer dialog).
bool IsChannelSwitch(const char* name);
// The message of a channel switched on while the color graduation is, after "<KEY>=<VALUE>: ".
extern const char* const kChannelWithColorMessage;

}  // namespace kelvaro::cli

// The difference of two configuration texts in the unified form of diff -u and patch: "---" and
// "+++" lines naming the two, then hunks of changed lines with three lines of context, each
// headed "@@ -OLD,COUNT +NEW,COUNT @@" and the section the change is in. The changed lines are
// those of the review (the same edit script); the text is UTF-8, for the terminal. No Qt.
#pragma once

#include <string>

#include "kelvaro/config/config_diff.h"

namespace kelvaro::cli {

// diff is DiffConfigTexts(oldText, newText). Empty for identical texts.
std::string UnifiedDiff(const std::string& oldText, const std::string& newText,
                        const kelvaro::config::sTextDiff& diff, const std::string& oldName,
                        const std::string& newName);

}  // namespace kelvaro::cli

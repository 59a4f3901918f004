// Curves put to use for a printer of the print server.
#include "lumetra/install/printer_install.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "lumetra/calibration/replace_file.h"
#include "platform/encoding.h"
#include "platform/path.h"

namespace lumetra {

namespace {

// A curve slot's word, and the printer entry's graduation file of the slot (kGraduationFiles is in
// the order of the slots: gray, color, red, green, blue).
const char* const kWords[] = {"gray", "color", "red", "green", "blue"};
// The valid slot numbers are 0 up to kSlots - 1. The count comes from kGraduationFiles, so a slot
// that passes the range check in SlotFileWord can index both arrays.
constexpr int kSlots = static_cast<int>(std::size(kGraduationFiles));
static_assert(std::size(kWords) == std::size(kGraduationFiles), "one word per graduation file");

// Strips blanks and tabs at both ends, but no line ends. With two blanks before "CT1" and one
// after it, b is 2 and the last kept character is at 4, so 4 - 2 + 1 = 3 characters remain. A
// string of blanks alone gives an empty one.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The lines of a Windows-1252 text, as UTF-8.
std::vector<std::string> Lines(const std::string& cp1252) {
  // Empty lines inside the text are kept, but a final LF adds no empty line after it: "a\n\nb\n"
  // gives "a", "" and "b".
  std::vector<std::string> out;
  size_t start = 0;
  const std::string text = platform::Windows1252ToUtf8(cp1252);
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    // Without a further LF, end is the text's size, so start moves past it and the loop ends.
    start = end + 1;
  }
  return out;
}

}  // namespace

// text and stamp are overwritten even when the result is false; model is assigned only on success.
// PlanInstall keeps both for CarryOutInstall, which compares the stamp before it writes.
bool ReadServerConfiguration(const std::string& path, sConfiguration& model, std::string& text,
                             kelvaro::config::sFileStamp& stamp, std::string& error) {
  stamp = kelvaro::config::TakeFileStamp(path, &text);
  if (!stamp.Exists) {
    int cause = 0;
    std::string ignored;
    // The stamp says only that there is no file to read, so the reason is looked for here: a
    // folder gives EISDIR, otherwise a second read supplies its error number. If that read
    // succeeds after all, EIO stands in, so that the message still has a cause.
    if (platform::IsDirectory(path)) {
      cause = EISDIR;
    } else if (!kelvaro::config::ReadWholeFile(path, ignored, &cause)) {
      // cause set by the read
    } else {
      cause = EIO;
    }
    error = path + ": " + std::strerror(cause);
    return false;
  }
  kelvaro::config::sReadCounts counts;
  sConfiguration read;
  kelvaro::config::ReadConfigText(read, text, &counts);
  // A text with no lines is refused whatever the first test says about it, and it gets a message
  // of its own.
  if (!kelvaro::config::LooksLikeConfiguration(counts) || counts.Lines == 0) {
    error = counts.Lines == 0 ? "'" + path + "' is empty: it holds no configuration."
                              : kelvaro::config::NotAConfigurationText(counts, "'" + path + "'");
    return false;
  }
  model = read;
  return true;
}

// The comparison is made in Windows-1252, the encoding in which the model holds the titles, and it
// is exact in case. index is -1 when no entry matches, but stays as it was when the title cannot
// be converted.
bool FindPrinterEntry(const sConfiguration& model, const std::string& configPath, const std::string& printer,
                      int& index, std::string& error) {
  std::string title;
  std::string refused;
  if (!platform::Utf8ToWindows1252Checked(Trimmed(printer), title, refused)) {
    error = "the AE title holds " + refused + ", which no configuration file can hold";
    return false;
  }
  index = -1;
  std::string near;
  for (int i = 0; i < model.Printers.GetCount(); ++i) {
    const std::string& t = model.Printers.GetAt(i).PrinterAETitle;
    // The loop does not stop at a match, so of several entries with the same title the last one
    // counts: matches at 0 and 2 give 2.
    if (t == title) index = i;
    // An exact match may set near too; that does no harm, because near is read only when index is
    // still -1.
    if (platform::EqualIgnoringCaseWindows1252(t, title)) near = t;
  }
  if (index >= 0) return true;
  error = "'" + configPath + "' has no printer entry " + Trimmed(printer);
  if (!near.empty()) error += " (there is " + platform::Windows1252ToUtf8(near) + ")";
  if (model.Printers.IsEmpty()) error += " (it has no printer entry at all)";
  return false;
}

// A nullptr result doubles as the test for a bad slot: -1 and 5 both give it. PlanInstall relies
// on this before it indexes kGraduationFiles.
const char* SlotFileWord(int slot) { return slot >= 0 && slot < kSlots ? kWords[slot] : nullptr; }

// printers is cleared only after the configuration was read, so a failure leaves the caller's list
// as it was.
bool ConfigurationPrinters(const std::string& configPath, std::vector<std::string>& printers, std::string& error) {
  sConfiguration model;
  std::string text;
  kelvaro::config::sFileStamp stamp;
  if (!ReadServerConfiguration(configPath, model, text, stamp, error)) return false;
  printers.clear();
  for (const sPrinter& p : model.Printers) printers.push_back(platform::Windows1252ToUtf8(p.PrinterAETitle));
  return true;
}

// The title is replaced byte by byte, so a UTF-8 character of two bytes becomes two underscores.
// "CT 1" with slot 0 gives "CT_1-gray.grd".
std::string GraduationPathFor(const std::string& configPath, const std::string& printer, int slot) {
  std::string folder;
  std::string name;
  platform::SplitPath(platform::FullPath(configPath), folder, name);
  std::string stem;
  for (char c : Trimmed(printer)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    stem += plain ? c : '_';
  }
  // An empty title would leave the name without a stem and a leading dot would make a hidden file:
  // "" becomes "printer" and ".X" becomes "printer.X".
  if (stem.empty() || stem[0] == '.') stem = "printer" + stem;
  // The parts are joined without a separator, so folder has to end with its own. A slot without a
  // word gets "curve" in its place.
  return folder + stem + "-" + (SlotFileWord(slot) ? SlotFileWord(slot) : "curve") + ".grd";
}

// Works only in memory and on a local plan, which is moved to the caller at the end; on false the
// caller's plan is untouched. Writing is left to CarryOutInstall.
bool PlanInstall(const std::string& configPath, const std::string& printer, const std::vector<InstallCurve>& curves,
                 InstallPlan& plan, std::string& error, const std::vector<std::string>& paths) {
  InstallPlan p;
  p.configPath = configPath;
  sConfiguration model;
  if (!ReadServerConfiguration(configPath, model, p.oldText, p.stamp, error)) return false;
  if (curves.empty()) {
    error = "no curve to put to use";
    return false;
  }

  int index = -1;
  if (!FindPrinterEntry(model, configPath, printer, index, error)) return false;
  p.printer = model.Printers.GetAt(index).PrinterAETitle;

  sPrinter entry = model.Printers.GetAt(index);
  std::string refused;
  for (const InstallCurve& c : curves) {
    // This check has to come before kGraduationFiles is indexed with the slot below, and it lets
    // the review lines use SlotFileWord without testing for nullptr.
    if (!SlotFileWord(c.slot)) {
      error = "curve slot " + std::to_string(c.slot) + " has no graduation file in a printer entry";
      return false;
    }
    InstallPlan::File f;
    f.slot = c.slot;
    const size_t slot = static_cast<size_t>(c.slot);
    // paths is indexed by slot, not by the curve's place in curves. With paths {"", "/x/c.grd"},
    // slot 1 goes to /x/c.grd, while slot 0 and the slots from 2 on get the default name.
    f.path = slot < paths.size() && !paths[slot].empty() ? platform::FullPath(paths[slot])
                                                         : GraduationPathFor(configPath, platform::Windows1252ToUtf8(p.printer), c.slot);
    f.text = c.text;
    // Serves the wording of the review only; CarryOutInstall does not look at it.
    f.exists = platform::PathExists(f.path);
    std::string stored;
    // The path is kept twice: f.path in UTF-8 for the file system and the messages, stored in
    // Windows-1252 for the configuration. A character without a Windows-1252 code ends the plan
    // here, before anything is written.
    if (!platform::Utf8ToWindows1252Checked(f.path, stored, refused)) {
      error = "the path " + f.path + " holds " + refused + ", which the configuration file cannot hold";
      return false;
    }
    // Use and File are pointers to members of sPrinter, so the table row of the slot selects which
    // two keys of the entry are set.
    const sGraduationFile& graduation = kGraduationFiles[c.slot];
    entry.*graduation.Use = true;
    entry.*graduation.File = stored;
    p.files.push_back(f);
  }
  model.Printers.SetAt(index, entry);
  p.changed = model;

  const std::string title8 = platform::Windows1252ToUtf8(p.printer);
  for (const InstallPlan::File& f : p.files) {
    p.review.push_back(std::string("The ") + SlotFileWord(f.slot) + " curve of " + title8 + " is written to " + f.path +
                       (f.exists ? " (the file there is replaced)." : "."));
  }
  // The whole texts are compared, not just the entry, so a line that the writer puts differently
  // from the file as read shows in the review as well.
  const kelvaro::config::sTextDiff diff =
      kelvaro::config::DiffConfigTexts(p.oldText, kelvaro::config::ConfigFileText(p.changed));
  if (diff.Identical) {
    p.review.push_back("The printer entry names these files already: '" + configPath + "' is not changed.");
  } else {
    p.review.push_back("'" + configPath + "' changes (its older version is kept as a backup):");
    for (const std::string& line : Lines(kelvaro::config::FormatDiff(diff))) p.review.push_back(line);
  }
  // What the check would now warn about that it did not before (the files are not there yet: a
  // warning that one of them does not exist is no news).
  std::string folder;
  std::string name;
  platform::SplitPath(platform::FullPath(configPath), folder, name);
  for (const std::string& warning : kelvaro::NewWarnings(model, p.changed, folder)) {
    bool aboutOurFile = false;
    for (const InstallPlan::File& f : p.files) aboutOurFile = aboutOurFile || warning.find(f.path) != std::string::npos;
    if (!aboutOurFile) p.review.push_back("Warning: " + platform::Windows1252ToUtf8(warning));
  }
  plan = std::move(p);
  return true;
}

// The order matters: lock, stamp check, graduation files, configuration last. This way the
// configuration is not made to name a file that has yet to be written. After a failure midway,
// files already written stay, and the report lists them.
bool CarryOutInstall(const InstallPlan& plan, std::vector<std::string>& report, kelvaro::CSaveLock* held,
                     int waitMs) {
  // Declared outside the if block so that a lock taken here lasts until the function returns.
  kelvaro::CSaveLock own;
  kelvaro::CSaveLock* lock = held;
  // A lock that is passed in but not held counts as none.
  if (lock == nullptr || !lock->Held()) {
    if (!own.Acquire(plan.configPath, waitMs)) {
      report.push_back(own.Problem());
      return false;
    }
    lock = &own;
  }
  // What was reviewed must be what is changed.
  const std::string changedElsewhere =
      "'" + plan.configPath + "' was changed by another program since it was read; nothing was written.";
  // Compared only once the lock is held; before that, another save could still slip in between the
  // check and the writes.
  if (kelvaro::config::TakeFileStamp(plan.configPath) != plan.stamp) {
    report.push_back(changedElsewhere);
    return false;
  }
  for (const InstallPlan::File& f : plan.files) {
    std::string error;
    if (!ReplaceFileContent(f.path, f.text, error, plan.configPath)) {
      report.push_back(error);
      report.push_back("'" + plan.configPath + "' was not changed.");
      return false;
    }
    report.push_back("Wrote " + f.path);
  }
  // Made from the same model as the text that PlanInstall compared, so an equal text here is the
  // case its review calls not changed.
  const std::string text = kelvaro::config::ConfigFileText(plan.changed);
  if (text == plan.oldText) {
    report.push_back("'" + plan.configPath + "' names these files already; it was not changed.");
    return true;
  }
  // The planned stamp goes along again, because a program that does not use the lock could change
  // the file while the graduation files are being written.
  const kelvaro::sSaveResult saved = kelvaro::SaveConfigurationFile(plan.configPath, text, plan.stamp, lock, waitMs);
  if (saved.Outcome == kelvaro::eSaveOutcome::Changed) {
    report.push_back(changedElsewhere);
    return false;
  }
  report.push_back(saved.Report);
  return saved.Written();
}

}  // namespace lumetra

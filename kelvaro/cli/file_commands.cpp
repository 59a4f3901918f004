// The commands on the file itself: new, check, show, get, set, keys, diff, backups, restore.
#include <algorithm>
#include <cerrno>
#include <map>

#include "kelvaro/cli/change_report.h"
#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/cli/key_reference.h"
#include "kelvaro/cli/record_checks.h"
#include "kelvaro/cli/setting_keys.h"
#include "kelvaro/cli/unified_diff.h"
#include "kelvaro/config/config_backup.h"
#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/server/validation.h"
#include "platform/file_error.h"
#include "platform/path.h"

namespace kelvaro::cli {

namespace {

using kelvaro::config::DiffConfigTexts;
using kelvaro::config::FormatDiff;

// The page of the main sheet where an error of the check is corrected.
const char* PageOf(eConfigError error) {
  // Without a default case, a compiler that checks switches can point out an enumerator left out
  // here. None, and a value no case names, end at "Start".
  switch (error) {
    case eConfigError::NoPrinter: return "Printer";
    case eConfigError::NoPaperSize: return "Paper";
    case eConfigError::NoPrintClass:
    case eConfigError::NoServerAETitle: return "DICOM";
    case eConfigError::NoStandardPageSize: return "Additional Settings";
    case eConfigError::None: break;
  }
  return "Start";
}

// The enum's type picks the overload, so RunCheck can call PageOf for errors and warnings alike.
// The final return serves a value that none of the cases names.
const char* PageOf(eWarningPage page) {
  switch (page) {
    case eWarningPage::Printer: return "Printer";
    case eWarningPage::Paper: return "Paper";
    case eWarningPage::Dicom: return "DICOM";
    case eWarningPage::Extra: return "Additional Settings";
  }
  return "Start";
}

// One line of the check's outcome.
struct sFinding {
  // Points to a string literal, as RunCheck fills it; nothing here owns or frees the text.
  const char* Severity;  // "error" or "warning"
  std::string Page;
  std::string Text;      // without its line feed, UTF-8
};

// Zero takes the plural: 0 gives "0 errors", 1 gives "1 error", 2 gives "2 errors".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A directory is asked about first, since on POSIX systems one can be opened for reading and fails
// only when it is read. EISDIR is passed by hand because no call has set an error at that point.
// Callers count on Fail not returning: they use the text without a further check.
std::string ReadOrFail(const std::string& path) {
  std::string text;
  int error = 0;
  if (platform::IsDirectory(path)) Fail(kExitUsage, platform::FileOpenFailureReport(EISDIR, path));
  if (!kelvaro::config::ReadWholeFile(path, text, &error)) {
    Fail(kExitUsage, platform::FileOpenFailureReport(error, path));
  }
  return text;
}

// "paper.A4" of "paper.A4.SizeX".
std::string RecordShown(const sKeyReference& ref) { return ref.Shown.substr(0, ref.Shown.rfind('.')); }

// The keys of one kind, each with what it takes and, for settings, the page that edits it.
template <class Record>
void PrintKeyGroup(std::ostream& out, const std::string& title, const std::vector<sKey<Record>>& keys,
                   bool pages) {
  // Two passes: the first finds the widest name and value, the second pads to them. A width taken
  // from other keys than the ones printed could be too small, and the unsigned subtractions below
  // would wrap round.
  out << title << "\n";
  std::size_t nameWidth = 0, valueWidth = 0;
  for (const sKey<Record>& key : keys) {
    nameWidth = std::max(nameWidth, std::string(key.Name).size());
    valueWidth = std::max(valueWidth, ValueDescription(key).size());
  }
  for (const sKey<Record>& key : keys) {
    const std::string value = ValueDescription(key);
    // Two blanks follow the widest name and shorter ones get more: with a width of 10, "Port" is
    // followed by 10 - 4 + 2 = 8 blanks.
    std::string line = "  " + std::string(key.Name) + std::string(nameWidth - std::string(key.Name).size() + 2, ' ') +
                       value;
    // The value is padded just when a page follows, so that other lines do not end in blanks. Page
    // is dereferenced when pages is true, so each key of such a table needs a string there, empty
    // if it has no page; Alias may be null.
    if (pages && *key.Page) line += std::string(valueWidth - value.size() + 2, ' ') + key.Page + " page";
    if (key.Alias) line += std::string(pages && *key.Page ? ", " : "  ") + "also " + key.Alias;
    out << line << "\n";
  }
}

}  // namespace

int RunNew(sContext& ctx) {
  // Used twice: for a file that is there at the start and for one found when saving, so that both
  // give the same message.
  const auto exists = [&ctx] { Fail(kExitUsage, "'" + ctx.ConfigPath + "' exists already; new does not replace a file"); };
  // Asked before the lock is taken, so that a plain refusal does not touch the lock. It cannot
  // replace the test after the save, as a file may appear between the two.
  if (platform::PathExists(ctx.ConfigPath)) exists();
  LockForWriting(ctx);
  // Saved over nothing: a file that appeared meanwhile is not replaced.
  const kelvaro::sSaveResult saved = kelvaro::SaveConfigurationFile(
      ctx.ConfigPath, kelvaro::config::ConfigFileText(sConfiguration()), kelvaro::config::sFileStamp(), &ctx.Lock);
  if (saved.Outcome == kelvaro::eSaveOutcome::Changed) exists();
  if (!saved.Written()) Fail(kExitFailed, OneLine(saved.Report));
  ctx.Out << EndLine(saved.Report);
  return kExitOk;
}

int RunCheck(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  const sValidationResult result = ValidateConfiguration(loaded.Model);
  std::vector<sFinding> findings;
  // Errors and Kinds run in parallel: Kinds[i] is the kind of Errors[i] and gives its page. Line
  // feeds at the end of the text are dropped because the page follows it on the same line.
  for (std::size_t i = 0; i < result.Errors.size(); ++i) {
    std::string text = result.Errors[i];
    while (!text.empty() && text.back() == '\n') text.pop_back();
    findings.push_back({"error", PageOf(result.Kinds[i]), text});
  }
  // Counted before the first warning is added, as the number of warnings is worked out from it: 2
  // errors and 5 findings in the end make 3 warnings. An error added further down would be counted
  // as a warning.
  const std::size_t errors = findings.size();
  // A file that does not look like a configuration yields a warning, so this alone leaves the exit
  // status at kExitOk.
  if (!kelvaro::config::LooksLikeConfiguration(loaded.Counts)) {
    findings.push_back({"warning", "Start", kelvaro::config::NotAConfigurationText(loaded.Counts)});
  }
  // Relative graduation and bitmap files are looked for where the server finds them: beside the file.
  for (const sConfigWarning& w : ConfigurationWarnings(loaded.Model, ConfigFolderOf(ctx.ConfigPath))) {
    findings.push_back({"warning", PageOf(w.Page), w.Text});
  }
  const std::size_t warnings = findings.size() - errors;

  if (ctx.Json) {
    Json list = Json::array();
    for (const sFinding& f : findings) list.push_back({{"severity", f.Severity}, {"page", f.Page}, {"text", f.Text}});
    ctx.Out << JsonLine({{"file", ctx.ConfigPath}, {"errors", errors}, {"warnings", warnings}, {"findings", list}});
  } else {
    for (const sFinding& f : findings) {
      ctx.Out << ctx.ConfigPath << ": " << f.Severity << ": " << f.Text << " (page \"" << f.Page << "\")\n";
    }
    ctx.Out << ctx.ConfigPath << ": " << (errors == 0 ? std::string("no errors") : Plural(errors, "error", "errors"));
    if (warnings > 0) ctx.Out << ", " << Plural(warnings, "warning", "warnings");
    ctx.Out << "\n";
  }
  // Warnings alone do not fail the check: the server starts with them.
  return errors == 0 ? kExitOk : kExitFailed;
}

int RunShow(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  const sConfiguration& c = loaded.Model;
  // The text shown is the model written anew, not the file's own text; RunDiff without an argument
  // shows where the two differ.
  if (!ctx.Json) {
    ctx.Out << kelvaro::config::ConfigFileText(c);
    return kExitOk;
  }
  Json settings = Json::object();
  for (const sSettingKey& key : SettingKeys()) settings[key.Name] = JsonValue(key, c);
  ctx.Out << JsonLine({{"file", ctx.ConfigPath},
                       {"settings", settings},
                       {"printers", RecordsJson(c.Printers, PrinterKeys())},
                       {"paperSizes", RecordsJson(c.PaperSizes, PaperKeys())},
                       {"headers", RecordsJson(c.Headers, HeaderKeys())}});
  return kExitOk;
}

// The key must be in Args already, as it is read here without a count. The JSON answer names the
// key as ResolveKey shows it, which need not be the way it was typed.
int RunGet(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  const sKeyReference ref = ResolveKey(loaded.Model, ctx.Args[0]);
  if (ctx.Json) {
    ctx.Out << JsonLine({{"key", ref.Shown}, {"value", JsonValueOf(ref, loaded.Model)}});
  } else {
    ctx.Out << Utf8(WrittenValueOf(ref, loaded.Model)) << "\n";
  }
  return kExitOk;
}

namespace {

// All or nothing: the assignments go into a copy of the loaded model, and one refused value keeps
// the whole copy from being saved. Refused values are gathered and reported together, whereas an
// argument that is no assignment ends the command at once.
int SetValues(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sConfiguration model = loaded.Model;
  std::vector<std::string> errors;
  // The entries changed, with the name they were given by ("paper.A4").
  std::map<int, std::string> printers, papers, headers;

  // Assignments take effect in the order given, each on the model the earlier ones left. For a
  // printer with the color graduation set, switching the color off and then a channel on is
  // accepted; the other way round the channel is refused.
  for (const std::string& assignment : ctx.Args) {
    // The first '=' divides, so a value may contain more of them: "KEY=a=b" gives the value "a=b".
    // "KEY=" passes with an empty value, which is left to StoreValueOf to judge; "=a" has no key
    // and is refused.
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
      Fail(kExitUsage, "'" + assignment + "' is no assignment KEY=VALUE");
    }
    // Resolved in the changed copy, not in loaded.Model, so that an assignment after a rename is
    // looked up among the entries as they are by then.
    const sKeyReference ref = ResolveKey(model, assignment.substr(0, eq));
    // Stored as the reader will read it back: an entry's value without the blanks at its ends (a
    // paper size's or header bitmap's name is a section heading, which is read as it stands).
    const bool heading = (ref.Kind == eRecordKind::Paper && std::string(ref.Paper->Name) == "Name") ||
                         (ref.Kind == eRecordKind::Header && std::string(ref.Header->Name) == "Name");
    const std::string value = heading ? assignment.substr(eq + 1) : TrimmedAsRead(assignment.substr(eq + 1));
    const std::string shown = ref.Shown + "=" + value;

    // A paper size renamed takes the default page size along when that named it (the Paper page's Edit).
    const bool renamesPageSize = ref.Kind == eRecordKind::Paper && std::string(ref.Paper->Name) == "Name" &&
                                 model.PaperSizes.GetAt(ref.Index).Name == model.Layout.PageSize;
    // Color stands for red, green and blue: while it is set they stay clear (the Add/Edit Printer dialog).
    if (ref.Kind == eRecordKind::Printer && IsChannelSwitch(ref.Printer->Name) &&
        model.Printers.GetAt(ref.Index).UseColorGraduation) {
      // The value is tried on a copy of the printer to learn whether it means on, which leaves the
      // model untouched. Switching a channel off passes. A value that cannot be stored passes here
      // too, and StoreValueOf below then reports why.
      sPrinter probe = model.Printers.GetAt(ref.Index);
      std::string ignored;
      if (StoreValue(*ref.Printer, probe, value, model, ignored) && *ref.Printer->Field(probe).Switch) {
        errors.push_back(shown + ": " + kChannelWithColorMessage);
        continue;
      }
    }
    std::string why;
    // A refused assignment skips the steps below, so it does not put its entry on the list to be
    // checked.
    if (!StoreValueOf(ref, model, value, why)) {
      errors.push_back(shown + ": " + why);
      continue;
    }
    // Whether the default named this paper had to be settled before the store, while the entry
    // still had its old name. With PageSize "A4", renaming A4 to A5 makes PageSize "A5". The name
    // is read back from the entry, so both hold the same stored form.
    if (renamesPageSize) model.Layout.PageSize = model.PaperSizes.GetAt(ref.Index).Name;
    if (ref.Kind == eRecordKind::Printer) {
      sPrinter& printer = model.Printers.GetAt(ref.Index);
      // Acts when this assignment switched the color on; switching it off leaves the channels as
      // they are.
      if (std::string(ref.Printer->Name) == "UseColorGraduation" && printer.UseColorGraduation) {
        printer.UseRedGraduation = printer.UseGreenGraduation = printer.UseBlueGraduation = false;
      }
      // Keyed by index, which holds because no entry is added or removed here. An entry given
      // several fields is checked once, and emplace keeps the first name, so that messages use the
      // name from before a rename.
      printers.emplace(ref.Index, RecordShown(ref));
    }
    if (ref.Kind == eRecordKind::Paper) papers.emplace(ref.Index, RecordShown(ref));
    if (ref.Kind == eRecordKind::Header) headers.emplace(ref.Index, RecordShown(ref));
  }
  // Whole entries are checked after the last assignment, so fields that must agree can be changed
  // one after the other, in either order.
  for (const auto& [index, shown] : printers) CheckPrinter(model.Printers.GetAt(index), shown, errors);
  for (const auto& [index, shown] : papers) CheckPaper(model.PaperSizes.GetAt(index), shown, errors, ctx);
  for (const auto& [index, shown] : headers) CheckHeader(model.Headers.GetAt(index), shown, errors);
  // A refusal goes to the error stream in both modes. The JSON answer gets a null outcome, as no
  // save was prepared.
  if (!errors.empty()) {
    for (const std::string& error : errors) ctx.Err << "kelvaroctl: " << error << "\n";
    if (ctx.Json) ctx.Out << JsonLine(ChangeJson(ctx, nullptr, errors));
    return kExitUsage;
  }
  // For JSON the save is done here step by step, so that its outcome goes into the one object
  // printed. A dry run takes the same steps except WriteSave, and its status comes from the same
  // outcome.
  if (!ctx.Json) return SaveConfiguration(ctx, loaded, model, ctx.Has("--dry-run"));
  sSaveOutcome outcome = PrepareSave(ctx, loaded, model);
  for (const std::string& warning : outcome.NewWarnings) ctx.Warn(warning);
  if (outcome.Changed && !ctx.Has("--dry-run")) WriteSave(ctx, outcome);
  ctx.Out << JsonLine(ChangeJson(ctx, &outcome, {}));
  return SaveStatus(outcome);
}

}  // namespace

int RunSet(sContext& ctx) {
  return AnsweringInJson(ctx, [&] { return SetValues(ctx); });
}

// Works from the key tables alone and loads no configuration. Pages are asked for with the
// settings, not with the entries.
int RunKeys(sContext& ctx) {
  PrintKeyGroup(ctx.Out, "Settings (KEY):", SettingKeys(), true);
  PrintKeyGroup(ctx.Out, "Printer entries (printer.AETITLE.KEY):", PrinterKeys(), false);
  PrintKeyGroup(ctx.Out, "Paper sizes (paper.TITLE.KEY):", PaperKeys(), false);
  PrintKeyGroup(ctx.Out, "Header bitmaps (header.NAME.KEY):", HeaderKeys(), false);
  return kExitOk;
}

int RunDiff(sContext& ctx) {
  std::string oldText, newText;
  // Without an argument the file is compared with its own model written anew, which shows what
  // writing it would alter even with no value changed. With one, both files are compared as raw
  // text and neither is parsed.
  if (ctx.Args.empty()) {
    const sLoaded loaded = LoadConfiguration(ctx);
    oldText = loaded.Text;
    newText = kelvaro::config::ConfigFileText(loaded.Model);
  } else {
    oldText = ReadOrFail(ctx.ConfigPath);
    newText = ReadOrFail(ctx.Args[0]);
  }
  const kelvaro::config::sTextDiff diff = DiffConfigTexts(oldText, newText);
  if (ctx.Has("--unified")) {
    ctx.Out << UnifiedDiff(oldText, newText, diff, ctx.ConfigPath, ctx.Args.empty() ? ctx.ConfigPath : ctx.Args[0]);
  } else {
    ctx.Out << EndLine(Utf8(FormatDiff(diff)));
  }
  // Differing texts give kExitFailed although nothing went wrong, so a script can tell from the
  // status whether the two are the same.
  return diff.Identical ? kExitOk : kExitFailed;
}

int RunBackups(sContext& ctx) {
  const std::vector<kelvaro::config::sBackupFile> backups = kelvaro::config::ListBackups(ctx.ConfigPath);
  if (ctx.Json) {
    Json list = Json::array();
    for (const auto& b : backups) {
      list.push_back({{"path", b.Path},
                      {"number", b.Number},
                      {"modified", kelvaro::config::FormatFileTime(b.ModifiedNs)},
                      {"size", b.Size}});
    }
    ctx.Out << JsonLine({{"file", ctx.ConfigPath}, {"backups", list}});
    return kExitOk;
  }
  // Having no backups counts as success; in JSON it is an empty array.
  if (backups.empty()) {
    ctx.Out << "There are no backups of '" << ctx.ConfigPath << "'.\n";
    return kExitOk;
  }
  std::size_t width = 0;
  for (const auto& b : backups) width = std::max(width, b.Path.size());
  for (const auto& b : backups) {
    ctx.Out << b.Path << std::string(width - b.Path.size() + 2, ' ') << kelvaro::config::FormatFileTime(b.ModifiedNs)
            << "  " << b.Size << (b.Size == 1 ? " byte" : " bytes") << "\n";
  }
  return kExitOk;
}

int RunRestore(sContext& ctx) {
  const std::string& wanted = ctx.Args[0];
  const std::vector<kelvaro::config::sBackupFile> backups = kelvaro::config::ListBackups(ctx.ConfigPath);
  std::string backupPath;
  for (const auto& b : backups) {
    std::string directory, name;
    platform::SplitPath(b.Path, directory, name);
    // A backup may be given by its listed path, its bare file name or another spelling of its
    // path, such as a relative one. Whatever was typed, the listed path is the one used from here
    // on, so a file outside the list cannot be restored.
    if (wanted == b.Path || wanted == name || platform::FullPath(wanted) == platform::FullPath(b.Path)) {
      backupPath = b.Path;
      break;
    }
  }
  if (backupPath.empty()) {
    Fail(kExitUsage, "'" + wanted + "' is not one of the backups of '" + ctx.ConfigPath +
                         "' (kelvaroctl backups lists them)");
  }

  // Locked before the current text is read, so that the changes shown and the restore fall under
  // one lock. A dry run writes nothing and goes without.
  if (!ctx.Has("--dry-run")) LockForWriting(ctx);
  // What a restore changes in the file, as the backups window shows it before its restore.
  std::string current;
  const bool hasCurrent = kelvaro::config::TakeFileStamp(ctx.ConfigPath, &current).Exists;
  const std::string backup = ReadOrFail(backupPath);
  if (!hasCurrent) ctx.Out << "There is no file '" << ctx.ConfigPath << "' now.\n\n";
  const kelvaro::config::sTextDiff diff = DiffConfigTexts(current, backup);
  ctx.Out << EndLine(Utf8(FormatDiff(diff)));
  // Without a current file a restore would create one, so that counts as a change even if the
  // texts compare as identical, as with an empty backup.
  if (ctx.Has("--dry-run")) return hasCurrent && diff.Identical ? kExitOk : kExitWouldChange;

  std::string report;
  // The report is used either way: as the reason for a failure, or as the closing message. The
  // restore is also run when the comparison found no difference.
  if (!kelvaro::RestoreConfigurationBackup(ctx.ConfigPath, backupPath, report, &ctx.Lock)) {
    Fail(kExitFailed, OneLine(report));
  }
  ctx.Out << "\n" << EndLine(report);
  return kExitOk;
}

}  // namespace kelvaro::cli

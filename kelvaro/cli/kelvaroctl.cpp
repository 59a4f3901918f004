// The command line: options, the command, its options and arguments; help and version; and the
// steps the commands share.
#include "kelvaro/cli/kelvaroctl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>

#include "kelvaro/cli/command.h"
#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/server/save_guard.h"
#include "platform/command_line.h"
#include "platform/encoding.h"
#include "platform/file_error.h"
#include "platform/number_text.h"
#include "platform/path.h"

namespace kelvaro::cli {

namespace {

const char* const kProgram = "kelvaroctl";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Builds the line from the command's table entry. RunKelvaroctl quotes it in error messages too,
// so it has to stay free of line feeds.
std::string UsageLine(const sCommand& command) {
  std::string line = std::string("kelvaroctl [--config FILE] ") + command.Name;
  if (*command.Arguments) line += std::string(" ") + command.Arguments;
  for (const sOption& option : command.Options) {
    // Options the arguments name already are not repeated.
    if (std::string(command.Arguments).find(option.Name) != std::string::npos) continue;
    line += std::string(" [") + option.Name + (option.Value ? std::string(" ") + option.Value : "") + "]";
  }
  if (command.Json) line += " [--json]";
  return line;
}

void PrintHelp(std::ostream& out) {
  out << "Usage: kelvaroctl [--config FILE] [--json] COMMAND [ARGUMENTS]\n"
         "Reads, checks and changes the configuration file of the DICOM MORVIDA print server with the\n"
         "same rules, texts and backups as Kelvaro's window, and tests the server and its printers.\n"
         "\n"
         "Options:\n"
         "  -c, --config FILE  the configuration file (default: config.cfg in the current folder)\n"
         "      --json         machine-readable output (check, get, show, set, apply, list, backups, echo,\n"
         "                     ping, restart)\n"
         "  -h, --help         print this help, or a command's (kelvaroctl COMMAND --help), and exit\n"
         "      --version      print the version and exit\n"
         "\n"
         "Commands:\n";
  std::size_t width = 0;
  std::vector<std::string> heads;
  for (const sCommand& command : Commands()) {
    std::string head = command.Name;
    if (*command.Arguments) head += std::string(" ") + command.Arguments;
    // A head over 34 characters shrinks to the command's name and " ...", or one long argument
    // list would push the summaries of all commands to the right. This has to precede taking the
    // width.
    if (head.size() > 34) head = command.Name + std::string(" ...");
    width = std::max(width, head.size());
    heads.push_back(head);
  }
  for (std::size_t i = 0; i < heads.size(); ++i) {
    out << "  " << heads[i] << std::string(width - heads[i].size() + 2, ' ') << Commands()[i].Summary << "\n";
  }
  out << "\n"
         "Keys name the file's own keys, letter case ignored (Port, ServerAETitle, PageSize, Trim, ...);\n"
         "the fields of entries are printer.AETITLE.KEY, paper.TITLE.KEY and header.NAME.KEY.\n"
         "kelvaroctl keys lists them all.\n"
         "\n"
         "Exit status: 0 done (with --dry-run or apply --check: nothing would change); 1 the check\n"
         "found errors, a test failed, a write failed, another save of the file did not end in time,\n"
         "or the files differ (diff); 2 a usage error, a refused key or value, a file that cannot be\n"
         "read (or is too large for the memory), or one that is not a configuration file (never built\n"
         "on); 3 with --dry-run or apply --check: the file would change (nothing was written); 4 add:\n"
         "the entry exists already (nothing was written).\n";
}

// text broken into lines of at most width characters, at blanks.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out, line, word;
  // Puts the finished word on the current line, or on a new one when it does not fit. An empty
  // word is ignored, so several blanks in a row count as one.
  auto flushWord = [&] {
    if (word.empty()) return;
    // The 1 is the blank between line and word: at width 10 a line of 4 takes a word of 5, while a
    // word of 6 starts a new line. A word longer than width stays whole on its own line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ') {
      flushWord();
    } else {
      word += c;
    }
  }
  flushWord();
  if (!line.empty()) out += line + "\n";
  return out;
}

void PrintCommandHelp(std::ostream& out, const sCommand& command) {
  std::string summary = command.Summary;
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
  out << "Usage: " << UsageLine(command) << "\n" << Wrapped(summary + ".", 90);
  if (*command.Details) out << Wrapped(command.Details, 90);
  std::vector<std::pair<std::string, std::string>> rows;
  for (const sOption& option : command.Options) {
    rows.emplace_back(std::string(option.Name) + (option.Value ? std::string(" ") + option.Value : ""), option.Help);
  }
  if (command.Json) rows.emplace_back("--json", "machine-readable output");
  if (rows.empty()) return;
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  out << "\nOptions:\n";
  for (const auto& row : rows) out << "  " << row.first << std::string(width - row.first.size() + 2, ' ') << row.second << "\n";
}

// The result points into the list Commands() returns, so that list has to outlive the run and must
// not move its elements.
const sCommand* FindCommand(const std::string& name) {
  for (const sCommand& command : Commands()) {
    if (name == command.Name) return &command;
  }
  return nullptr;
}

const sOption* FindOption(const sCommand& command, const std::string& name) {
  for (const sOption& option : command.Options) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

// An option as given: "--name", "--name=value" (Inline) or "-c".
struct sGivenOption {
  std::string Name;
  bool Inline = false;
  std::string Value;
};

// "--wait=5" becomes Name "--wait" and Value "5". The cut is at the first "=", so "--label=a=b"
// gives "a=b". A short option is not cut: "-c=x" is kept whole as the name.
sGivenOption SplitOption(const std::string& arg) {
  sGivenOption given;
  const std::size_t eq = arg.find('=');
  given.Inline = StartsWith(arg, "--") && eq != std::string::npos;
  given.Name = given.Inline ? arg.substr(0, eq) : arg;
  if (given.Inline) given.Value = arg.substr(eq + 1);
  return given;
}

// The value of an option: after its "=", or the next argument (i moves past it).
std::string OptionValue(const std::vector<std::string>& args, std::size_t& i, const sGivenOption& given,
                        const char* valueName) {
  if (given.Inline) return given.Value;
  if (i + 1 >= args.size()) Fail(kExitUsage, given.Name + " needs a value (" + valueName + ")");
  // The next argument is taken whatever it looks like: after "--config", "--json" would be the
  // file name. i stays on the value, and the caller's loop steps past it.
  return args[++i];
}

// --json and --config, which go before the command or among its arguments; true when it was one.
bool TakeProgramOption(sContext& ctx, const std::vector<std::string>& args, std::size_t& i,
                       const sGivenOption& given) {
  if (given.Name == "--json" && !given.Inline) {
    ctx.Json = true;
    return true;
  }
  if (given.Name == "-c" || given.Name == "--config") {
    ctx.ConfigPath = OptionValue(args, i, given, "FILE");
    if (ctx.ConfigPath.empty()) Fail(kExitUsage, given.Name + " needs a file name");
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

void Fail(int status, const std::string& message) { throw CliError{status, message}; }

// A missing option and one given without text both yield an empty string; where the difference
// matters, as in SaveWaitMs, Has is asked first.
std::string sContext::Option(const std::string& option) const {
  const auto found = Options.find(option);
  return found == Options.end() ? std::string() : found->second;
}

void sContext::Warn(const std::string& text) const {
  Err << kProgram << ": warning: " << text << "\n";
  Warnings.push_back(text);
}

std::string Utf8(const std::string& cp1252) { return platform::Windows1252ToUtf8(cp1252); }

std::string Cp1252Argument(const std::string& utf8, const std::string& what) {
  std::string cp1252, refused;
  if (!platform::Utf8ToWindows1252Checked(utf8, cp1252, refused)) {
    Fail(kExitUsage, what + ": the configuration file is Windows-1252, which cannot hold " + refused);
  }
  return cp1252;
}

// Joins the lines of a text with single blanks, so that a longer report fits the one line an error
// gets. Empty lines add nothing: "a \r\n\n  b" becomes "a b".
std::string OneLine(const std::string& text) {
  std::string line;
  std::size_t start = 0;
  // start may equal the size: after a closing line feed one more, empty part is looked at and
  // skipped. When no line feed is left, start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    const std::size_t first = part.find_first_not_of(" \t\r");
    const std::size_t last = part.find_last_not_of(" \t\r");
    if (first != std::string::npos) {
      if (!line.empty()) line += ' ';
      line += part.substr(first, last - first + 1);
    }
    start = end + 1;
  }
  return line;
}

// Cuts blanks only; tabs at the ends stay. A value of blanks alone becomes empty, and the early
// return keeps npos out of substr.
std::string TrimmedAsRead(const std::string& value) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

std::string EndLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' ? text : text + "\n";
}

// Stamp and text come from one call, so that they belong together: PrepareSave later hands the
// stamp to DecideSave as the known state of the file and compares the new text with this one.
sLoaded LoadConfiguration(const sContext& ctx) {
  sLoaded loaded;
  // A pipe, a device or a socket under the file's name is refused by the reader without waiting
  // (a pipe would wait for a writer for ever), with the report below.
  loaded.Stamp = kelvaro::config::TakeFileStamp(ctx.ConfigPath, &loaded.Text);
  if (!loaded.Stamp.Exists) {
    // The stamp does not say why reading failed, so the cause is looked up afterwards: EISDIR for
    // a folder, otherwise the error number of a second read. If that read succeeds there is no
    // number, and EIO is used.
    int error = 0;
    std::string ignored;
    if (platform::IsDirectory(ctx.ConfigPath)) {
      error = EISDIR;
    } else if (kelvaro::config::ReadWholeFile(ctx.ConfigPath, ignored, &error)) {
      error = EIO;  // readable now, but not when it was stamped
    }
    Fail(kExitUsage, platform::FileOpenFailureReport(error, ctx.ConfigPath));
  }
  kelvaro::config::ReadConfigText(loaded.Model, loaded.Text, &loaded.Counts);
  return loaded;
}

namespace {

// --wait SECONDS: how long a command that writes waits for another save of the file to end.
int SaveWaitMs(const sContext& ctx) {
  if (!ctx.Has("--wait")) return kelvaro::kDefaultSaveWaitMs;
  double seconds = -1.0;
  if (!platform::ParseRealText(ctx.Option("--wait"), seconds) || seconds < 0.0 || seconds > 3600.0) {
    Fail(kExitUsage, "--wait '" + ctx.Option("--wait") + "': a number of seconds from 0 to 3600");
  }
  // Rounded up, so a very short wait does not turn into none: 0.0004 seconds give 1 ms. The limit
  // of 3600 seconds keeps the result within 3600000, which fits an int.
  return static_cast<int>(std::ceil(seconds * 1000.0));
}

[[noreturn]] void FailChangedMeanwhile(const sContext& ctx) {
  Fail(kExitFailed,
       "'" + ctx.ConfigPath + "' was changed by another program while kelvaroctl worked on it; nothing was written");
}

}  // namespace

// The lock is kept in ctx, so it outlasts this call and WriteSave can pass it on to
// SaveConfigurationFile.
void LockForWriting(sContext& ctx) {
  const int waitMs = SaveWaitMs(ctx);
  if (!ctx.Lock.Acquire(ctx.ConfigPath, waitMs)) Fail(kExitFailed, OneLine(ctx.Lock.Problem()));
}

// The lock comes before the read, so that no other save that honours it falls between reading the
// file and writing the result. A dry run writes nothing and takes no lock.
sLoaded LoadForChange(sContext& ctx, bool dryRun) {
  // A file that is not there is told as the reader tells it, and leaves no lock file behind.
  if (!dryRun && platform::IsFileOrLink(ctx.ConfigPath)) LockForWriting(ctx);
  return LoadConfiguration(ctx);
}

// Works out a save without writing: renders the changed model, asks DecideSave, then compares the
// texts. Changed follows the text and not the model, so an edit that renders to the same text
// counts as none. Refusals and files changed meanwhile leave by exception.
sSaveOutcome PrepareSave(const sContext& ctx, const sLoaded& before, const sConfiguration& changed) {
  sSaveOutcome outcome;
  kelvaro::sSaveCheck check;
  check.Path = ctx.ConfigPath;
  check.NewText = kelvaro::config::ConfigFileText(changed);
  check.Known = before.Stamp;
  check.BuiltOn = &before.Counts;
  const kelvaro::sSaveDecision decision = kelvaro::DecideSave(check);
  if (decision.Step == kelvaro::eSaveStep::Refuse) Fail(kExitUsage, decision.Refusal + "; nothing was written");
  if (decision.Step == kelvaro::eSaveStep::ChangedOnDisk) FailChangedMeanwhile(ctx);
  // The diff reads check.NewText, so it has to be taken before the text is moved into outcome
  // below.
  outcome.Diff = kelvaro::config::DiffConfigTexts(before.Text, check.NewText);
  outcome.Changed = !outcome.Diff.Identical;
  outcome.NewText = std::move(check.NewText);
  outcome.Disk = decision.Disk;
  if (outcome.Changed) outcome.NewWarnings = kelvaro::NewWarnings(before.Model, changed, ConfigFolderOf(ctx.ConfigPath));
  return outcome;
}

// Expects an outcome from PrepareSave, whose NewText and Disk it uses. A failure throws before the
// last lines, so Written, Backup and Report are filled in after a successful write only.
void WriteSave(sContext& ctx, sSaveOutcome& outcome) {
  const kelvaro::sSaveResult saved =
      kelvaro::SaveConfigurationFile(ctx.ConfigPath, outcome.NewText, outcome.Disk, &ctx.Lock, SaveWaitMs(ctx));
  // Asked before Written(), so that a file changed by another program gets its own message instead
  // of the general report.
  if (saved.Outcome == kelvaro::eSaveOutcome::Changed) FailChangedMeanwhile(ctx);
  if (!saved.Written()) Fail(kExitFailed, OneLine(saved.Report));
  outcome.Written = true;
  outcome.Backup = saved.Backup;
  outcome.Report = saved.Report;
}

// before must be the configuration as loaded and changed the edited copy. Returns kExitOk when the
// text stays the same or was written, and kExitWouldChange for a dry run that found changes;
// refusals and failed writes leave by exception.
int SaveConfiguration(sContext& ctx, const sLoaded& before, const sConfiguration& changed, bool dryRun) {
  sSaveOutcome outcome = PrepareSave(ctx, before, changed);
  if (!outcome.Changed) {
    ctx.Out << "No changes: '" << ctx.ConfigPath << "' was not written.\n";
    return kExitOk;
  }
  // The review: what changes, and what the check would now warn about that it did not before.
  ctx.Out << EndLine(Utf8(kelvaro::config::FormatDiff(outcome.Diff)));
  for (const std::string& warning : outcome.NewWarnings) ctx.Warn(warning);
  // The dry run leaves here and not earlier, so it shows the same diff and warnings as a real run.
  if (dryRun) return kExitWouldChange;
  WriteSave(ctx, outcome);
  ctx.Out << "\n" << EndLine(outcome.Report);
  return kExitOk;
}

// ---------------------------------------------------------------------------

int RunKelvaroctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // ctx stands outside the try block because the bad_alloc handler still uses its stream and path.
  // It also holds the lock, which therefore exists until this function returns.
  sContext ctx(out, err);
  try {
    // The program's options, before the command.
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (arg == "--") {
        ++i;
        break;
      }
      if (arg.size() < 2 || arg[0] != '-') break;
      const sGivenOption given = SplitOption(arg);
      if (given.Name == "-h" || given.Name == "--help") {
        PrintHelp(out);
        return kExitOk;
      }
      if (given.Name == "--version") {
        out << platform::VersionText(kProgram);
        return kExitOk;
      }
      if (!TakeProgramOption(ctx, args, i, given)) {
        Fail(kExitUsage, "unknown option '" + arg + "' (kelvaroctl --help lists the options)");
      }
    }
    if (i >= args.size()) Fail(kExitUsage, "no command given (kelvaroctl --help lists the commands)");

    // The command: two words ("printer add") or one.
    const sCommand* command = nullptr;
    // Two words are tried before one: "printer add LASER1" finds "printer add" and moves i by 2,
    // while "check --json" fails this lookup and is found by its first word alone.
    if (i + 1 < args.size()) command = FindCommand(args[i] + " " + args[i + 1]);
    if (command) {
      i += 2;
    } else if ((command = FindCommand(args[i])) != nullptr) {
      i += 1;
    } else {
      const std::string& word = args[i];
      // "printer" alone or "printer foo" ends here. Since "printer list" exists, the word is known
      // to name a list and the message can say what has to follow.
      if (FindCommand(word + " list")) {
        Fail(kExitUsage, word + " needs list, add or remove (kelvaroctl --help lists the commands)");
      }
      Fail(kExitUsage, "unknown command '" + word + "' (kelvaroctl --help lists the commands)");
    }

    // Its options and arguments, in any order; "--" ends the options.
    bool options = true;
    for (; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // Before "--", whatever starts with "-" and has a second character is an option, negative
      // numbers included: "-5" as an argument has to come after "--". A single "-" is an argument.
      if (!options || arg.size() < 2 || arg[0] != '-') {
        ctx.Args.push_back(arg);
        continue;
      }
      if (arg == "--") {
        options = false;
        continue;
      }
      const sGivenOption given = SplitOption(arg);
      if (given.Name == "-h" || given.Name == "--help") {
        PrintCommandHelp(out, *command);
        return kExitOk;
      }
      // Program options are tried first, so a command's own option called "--json", "--config" or
      // "-c" would not be reached.
      if (TakeProgramOption(ctx, args, i, given)) continue;
      if (const sOption* option = FindOption(*command, given.Name)) {
        if (option->Value) {
          // A repeated option overwrites the earlier value, so the last one counts.
          ctx.Options[given.Name] = OptionValue(args, i, given, option->Value);
        } else if (given.Inline) {
          Fail(kExitUsage, given.Name + " takes no value");
        } else {
          ctx.Options[given.Name] = std::string();
        }
      } else {
        Fail(kExitUsage, "unknown option '" + arg + "' for " + command->Name + " (usage: " + UsageLine(*command) +
                             ")");
      }
    }
    // Checked after the loop, because --json may stand before the command or anywhere among its
    // arguments.
    if (ctx.Json && !command->Json) Fail(kExitUsage, std::string(command->Name) + " has no --json output");
    const int count = static_cast<int>(ctx.Args.size());
    // A negative MaxArgs means no upper limit. As this check comes before Run, a command can index
    // ctx.Args below its MinArgs without asking for the size.
    if (count < command->MinArgs || (command->MaxArgs >= 0 && count > command->MaxArgs)) {
      Fail(kExitUsage, std::string(count < command->MinArgs ? "too few" : "too many") +
                           " arguments (usage: " + UsageLine(*command) + ")");
    }
    return command->Run(ctx);
  } catch (const CliError& error) {
    // Fail throws through the commands to this place, which prints the one error line and returns
    // the status it carried.
    err << kProgram << ": " << error.Message << "\n";
    return error.Status;
  } catch (const std::bad_alloc&) {
    // A file too large for the memory this run may have: refused as any file that cannot be read.
    ctx.Out.flush();
    err << kProgram << ": " << kelvaro::OutOfMemoryText("work on", ctx.ConfigPath) << "\n";
    return kExitUsage;
  }
}

}  // namespace kelvaro::cli

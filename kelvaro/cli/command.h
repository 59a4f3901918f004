// kelvaroctl's commands: what each one is told, the table that names them, and the steps they
// share (reading the configuration, saving it through the writer, speaking to the user).
//
// A command is one entry of Commands() (commands.cpp) and one function taking an sContext. To
// add one, write the function and add its entry to the table; the dispatcher, the options, the
// usage lines and --help follow from the entry.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_review.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "kelvaro/server/save_guard.h"

namespace kelvaro::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the check found errors, the server did not answer, a write failed, ...
constexpr int kExitUsage = 2;   // a usage error, a refused key or value, a file that cannot be read
constexpr int kExitWouldChange = 3;  // --dry-run (apply --check): the file would change; nothing was written
constexpr int kExitExists = 4;       // add: the entry exists already; nothing was written

// Ends a command: Message (one line, without "kelvaroctl: ") goes to standard error and the
// program ends with Status.
struct CliError {
  int Status;
  std::string Message;
};
[[noreturn]] void Fail(int status, const std::string& message);

// One option of a command ("--address HOST"); Value is nullptr for a flag.
struct sOption {
  const char* Name;
  const char* Value;
  const char* Help;
};

struct sContext {
  sContext(std::ostream& out, std::ostream& err) : Out(out), Err(err) {}

  std::ostream& Out;
  std::ostream& Err;
  std::string ConfigPath = "config.cfg";  // --config
  bool Json = false;                      // --json
  std::vector<std::string> Args;          // the command's arguments after its name
  std::map<std::string, std::string> Options;  // the command's options given ("" for flags)
  // The lock of the file's saves, held by a command that writes from before it reads the file to
  // the end of the command.
  kelvaro::CSaveLock Lock;

  bool Has(const std::string& option) const { return Options.count(option) != 0; }
  std::string Option(const std::string& option) const;
  // "kelvaroctl: warning: <text>" on standard error; the command goes on. The texts are kept in
  // Warnings, for the --json answers that list them.
  void Warn(const std::string& text) const;
  mutable std::vector<std::string> Warnings;
};

struct sCommand {
  const char* Name;       // "echo", "printer add"
  const char* Arguments;  // "AETITLE|HOST" (usage line)
  const char* Summary;    // one line for the command list
  const char* Details;    // more for the command's own --help ("" for none)
  std::vector<sOption> Options;
  int MinArgs = 0;
  int MaxArgs = 0;        // -1: no limit
  bool Json = false;      // offers --json
  int (*Run)(sContext&) = nullptr;
};

// Every command, in the order --help lists them.
const std::vector<sCommand>& Commands();

// ---------------------------------------------------------------------------
// Shared steps

// A configuration file as it was read: the model (the defaults merged with the file, as Load
// does), the file's bytes and its stamp.
struct sLoaded {
  sConfiguration Model;
  std::string Text;
  kelvaro::config::sFileStamp Stamp;
  kelvaro::config::sReadCounts Counts;  // what the reader understood of the lines
};

// Reads ctx.ConfigPath; a file that cannot be read ends the command (status 2, the reader's own
// message).
sLoaded LoadConfiguration(const sContext& ctx);

// For a command that changes the file: takes the lock of the file's saves (waiting as --wait says;
// another save that does not end in time ends the command with status 1, "... is being saved by
// process N"), then reads the file as LoadConfiguration does. A dry run takes no lock.
sLoaded LoadForChange(sContext& ctx, bool dryRun);
inline sLoaded LoadForChange(sContext& ctx) { return LoadForChange(ctx, ctx.Has("--dry-run")); }

// Takes the lock of the file's saves for a command that writes (as LoadForChange does), or ends the
// command with status 1.
void LockForWriting(sContext& ctx);

// What a save of a changed model makes of the file.
struct sSaveOutcome {
  kelvaro::config::sTextDiff Diff;       // against the file as it was read
  std::string NewText;                   // the file as the writer writes the changed model
  bool Changed = false;                  // NewText differs from the file
  std::vector<std::string> NewWarnings;  // the warnings of the check that the change brings
  kelvaro::config::sFileStamp Disk;      // the file as the save guard found it, which the write replaces
  bool Written = false;
  std::string Backup;                    // the backup the older file became, when written over one
  std::string Report;                    // the writer's report, when written
};

// The first half of a save, under the lock LoadForChange took: the decision of the save guard
// (kelvaro/server/save_guard.h) and the change against the file as it was read. A file changed by
// someone else since it was read is not overwritten (status 1); a file that is not a
// configuration (empty, or nothing in it understood) is not built on (status 2: the window asks
// first, a command cannot). Writes and prints nothing.
sSaveOutcome PrepareSave(const sContext& ctx, const sLoaded& before, const sConfiguration& changed);

// The second half: writes outcome.NewText through the one save routine (which keeps the older file
// as a backup) and fills in Written, Backup and Report; a write that fails ends the command
// (status 1). Prints nothing.
void WriteSave(sContext& ctx, sSaveOutcome& outcome);

// Saves changed as Save does: PrepareSave; then prints the review of the changes (the line
// difference against the file as it was read) and the warnings the new values bring; then, unless
// dryRun or nothing changes, WriteSave and its report. Status 0, or kExitWouldChange for a dry run
// that would change the file.
int SaveConfiguration(sContext& ctx, const sLoaded& before, const sConfiguration& changed, bool dryRun);

// Windows-1252 bytes as UTF-8 for the terminal.
std::string Utf8(const std::string& cp1252);
// A text given on the command line (UTF-8) as Windows-1252, or the end of the command (status 2)
// naming what and the characters that cannot be held.
std::string Cp1252Argument(const std::string& utf8, const std::string& what);
// A message of the windows on one line: its lines joined by single blanks.
std::string OneLine(const std::string& text);
// A value as the reader will read it back: without the blanks at its ends.
std::string TrimmedAsRead(const std::string& value);
// text, with a line feed after it unless it has one.
std::string EndLine(const std::string& text);

// ---------------------------------------------------------------------------
// The commands (file_commands.cpp, list_commands.cpp, server_commands.cpp)

int RunNew(sContext& ctx);
int RunCheck(sContext& ctx);
int RunShow(sContext& ctx);
int RunGet(sContext& ctx);
int RunSet(sContext& ctx);
int RunKeys(sContext& ctx);
int RunDiff(sContext& ctx);
int RunBackups(sContext& ctx);
int RunBackupsPrune(sContext& ctx);
int RunRestore(sContext& ctx);
int RunApply(sContext& ctx);

int RunPrinterList(sContext& ctx);
int RunPrinterAdd(sContext& ctx);
int RunPrinterRemove(sContext& ctx);
int RunPaperList(sContext& ctx);
int RunPaperAdd(sContext& ctx);
int RunPaperRemove(sContext& ctx);
int RunHeaderList(sContext& ctx);
int RunHeaderAdd(sContext& ctx);
int RunHeaderRemove(sContext& ctx);

int RunEcho(sContext& ctx);
int RunPing(sContext& ctx);
int RunTestPage(sContext& ctx);
int RunPrintTest(sContext& ctx);
int RunRestart(sContext& ctx);

}  // namespace kelvaro::cli

// The table of kelvaroctl's commands.
#include "kelvaro/cli/command.h"

namespace kelvaro::cli {

namespace {

// Shared by the entries that change the file or its backups, except new, which has no dry run, and
// apply, which has its own --check. The one-argument LoadForChange looks for exactly this name, so
// renaming it here alone would make a dry run take the lock like a real save. A command with
// another name for the flag has to pass the answer itself, as apply does. A flag is stored in the
// context's Options with an empty text, so its presence is what counts, tested with Has.
const sOption kDryRun{"--dry-run", nullptr, "print what would change; write nothing"};
// Bounds the wait for the lock, not the length of the save. In a dry run LoadForChange takes no
// lock, so the seconds given change nothing there. The 10 is help text only: an option stores no
// default, so the code that reads --wait has to hold the same number, and changing one means
// changing the other.
const sOption kWait{"--wait", "SECONDS",
                    "wait this long for another save of the file to end (default 10; 0: do not wait)"};
// Used by echo and restart. test-page and print-test write out their own option under the same
// name, because they wait for something else and state other defaults: 60 and 15 seconds against
// the 30 here. A fallback for a missing --timeout therefore has to be chosen per command, and
// editing this text changes the help of echo and restart only.
const sOption kTimeout{"--timeout", "SECONDS", "wait this long for the server to answer (default 30)"};
// Offered by echo and print-test. restart asks for a C-ECHO too but does not list this option, so
// no title can be given there. Like the three options above, it holds only pointers to literals
// and null, so it is constant-initialised: the table can copy it even if Commands() is first
// called while other static objects are still being set up.
const sOption kCallingAETitle{"--calling-aet", "AETITLE", "the AE title Kelvaro calls under (default KELVARO)"};

}  // namespace

// A name may be two words, and one name may begin another: "backups" is also the start of "backups
// prune". A lookup that stopped at the first match would take "prune" for an argument of backups,
// which accepts none (MaxArgs 0), so the longer name has to be preferred. The order of the entries
// is what the user sees in --help, so related commands stand together.
const std::vector<sCommand>& Commands() {
  // Entries are positional, in sCommand's order: the two numbers are MinArgs then MaxArgs, and
  // swapping them still compiles. They count plain arguments, not options: header add takes NAME
  // and FILE (2, 2), diff an optional OTHER (0, 1), set one or more (1, -1), while printer add has
  // 1, 1 because its other values come as options. sOption cannot mark an option as needed;
  // Arguments shows it by leaving out the brackets, and the check falls to the Run function. An
  // entry without its last field would leave Run null. Adjacent literals join without a separator,
  // so each piece carries its own blank.
  static const std::vector<sCommand> commands = {
      {"new", "", "write a new configuration file with Kelvaro's defaults",
       "Refuses to replace a file that exists.", {kWait}, 0, 0, false, RunNew},
      {"check", "", "run the check made before a save; list its errors and warnings with their pages",
       "Errors keep the server from working; warnings are values the server or the print clients cannot use "
       "(AE titles DICOM does not allow or that repeat, addresses that are no host name or IP address, "
       "graduation and header files that do not exist beside the file, numbers the pages do not accept, a file "
       "that does not look like a configuration). Exit status 0 when there is no error (warnings alone "
       "included), 1 when there are errors.",
       {}, 0, 0, true, RunCheck},
      {"show", "", "print the file as Kelvaro's writer would write it",
       "The output is the file's bytes (Windows-1252, CR LF line ends); with --json, every setting and entry.",
       {}, 0, 0, true, RunShow},
      {"get", "KEY", "print one value, as the file holds it",
       "KEY is a file key (Port, ServerAETitle, PageSize, ...) or a record's field: "
       "printer.AETITLE.KEY, paper.TITLE.KEY, header.NAME.KEY (kelvaroctl keys lists them).",
       {}, 1, 1, true, RunGet},
      {"set", "KEY=VALUE...", "change values, print the review of the changes, then save with a backup",
       "Every value is checked as Kelvaro's window checks it; one refused key or value writes nothing. A value "
       "loses the blanks at its ends, as the file's reader drops them; the warnings check would give for the new "
       "values are printed. Keys as for get. With --json, one object: file, changed, backup (the backup made, or "
       "null), warnings and errors.",
       {kDryRun, kWait}, 1, -1, true, RunSet},
      {"apply", "STATE.json", "bring the file to a desired state given as JSON, in one save with a backup",
       "STATE.json (- for standard input) is one object: settings (keys as kelvaroctl keys lists them, values as "
       "JSON strings, numbers or booleans) and printers, papers and headers (arrays of objects with the entries' "
       "own keys, each matched by its PrinterAETitle or Name; \"state\": \"absent\" removes it; fields not "
       "given keep their value, or take the default in a new entry). Everything is checked as set checks it "
       "before anything is written: one refused key or value writes nothing (status 2, every problem listed). A "
       "result the check finds errors in is not written (status 1) unless --force. Nothing to change writes "
       "nothing. With --json, one object: file, changed, diff (with --diff), backup, warnings and errors.",
       {{"--check", nullptr, "print what would change; write nothing (status 3 when the file would change)"},
        {"--diff", nullptr, "show the change as a unified diff too"},
        {"--force", nullptr, "write a result that the check finds errors in"},
        kWait},
       1, 1, true, RunApply},
      {"keys", "", "list the keys get and set take, with the values they accept", "", {}, 0, 0, false, RunKeys},
      {"diff", "[OTHER]", "the lines that differ from OTHER, or what a save would change",
       "Exit status 0 when there is no difference, 1 when there is. --unified prints the difference as "
       "diff -u does (in UTF-8, line ends left out).",
       {{"--unified", nullptr, "the unified form of diff -u and patch, three lines of context"}}, 0, 1, false,
       RunDiff},
      {"printer list", "", "list the printer entries", "", {}, 0, 0, true, RunPrinterList},
      {"printer add", "AETITLE --address HOST --queue QUEUE --description TEXT", "add a printer entry",
       "All four values are needed, as in the Add/Edit Printer dialog; graduation files are set with set.",
       {{"--address", "HOST", "IP address or host name of the printer"},
        {"--queue", "QUEUE", "LPR queue name, or the printer share name"},
        {"--description", "TEXT", "description of the entry"},
        kDryRun, kWait},
       1, 1, false, RunPrinterAdd},
      {"printer remove", "AETITLE", "remove a printer entry", "", {kDryRun, kWait}, 1, 1, false, RunPrinterRemove},
      {"paper list", "", "list the paper sizes", "", {}, 0, 0, true, RunPaperList},
      {"paper add", "TITLE --size STANDARD-SIZE [--label LABEL]", "add a paper size of a standard size",
       "STANDARD-SIZE is one of the standard paper sizes (A4, Letter, B5, ...) or of DICOM's film sizes "
       "(8INX10IN, 14INX17IN, ...); its width, height and label are taken, --label replaces the label.",
       {{"--size", "STANDARD-SIZE", "the standard paper size"},
        {"--label", "LABEL", "the paper label (the PostScript paper tray)"},
        kDryRun, kWait},
       1, 1, false, RunPaperAdd},
      {"paper remove", "TITLE", "remove a paper size", "", {kDryRun, kWait}, 1, 1, false, RunPaperRemove},
      {"header list", "", "list the header bitmaps", "", {}, 0, 0, true, RunHeaderList},
      {"header add", "NAME FILE", "add a header bitmap (its name in upper case)", "", {kDryRun, kWait}, 2, 2, false,
       RunHeaderAdd},
      {"header remove", "NAME", "remove a header bitmap", "", {kDryRun, kWait}, 1, 1, false, RunHeaderRemove},
      {"backups", "", "list the backups of the file", "", {}, 0, 0, true, RunBackups},
      {"backups prune", "--keep N", "keep the N newest backups of the file, remove the older ones",
       "The newest are the most recently modified (each holds the file as it was before a save). With --dry-run, "
       "exit status 3 when backups would be removed.",
       {{"--keep", "N", "how many backups to keep (0 removes every one)"}, kDryRun, kWait}, 0, 0, true, RunBackupsPrune},
      {"restore", "BACKUP", "restore a backup; the current file becomes a backup first",
       "BACKUP is the name or path of one of the backups that kelvaroctl backups lists.", {kDryRun, kWait}, 1, 1, false,
       RunRestore},
      {"echo", "", "ask the configured server for a DICOM verification (C-ECHO)",
       "The server on 127.0.0.1 at the configured Port and ServerAETitle; a refused connection (nothing listening) "
       "is told at once, from the association request itself. Every wait ends within the time given. Exit status 0 "
       "only when it answered with success.",
       {kTimeout, kCallingAETitle}, 0, 0, true, RunEcho},
      {"ping", "AETITLE|HOST", "ping a printer entry's address, or a host",
       "Exit status 0 when the echo reply came.", {}, 1, 1, true, RunPing},
      {"test-page", "AETITLE", "send the test page to a printer entry's queue",
       "testpage.ps of the current folder, or the installed one, as the job 'Kelvaro test page' without a banner "
       "page; the LPR client's output is appended to testprint.log.",
       {{"--timeout", "SECONDS", "wait this long for the LPR client to end (default 60)"}}, 1, 1, false,
       RunTestPage},
      {"print-test", "AETITLE", "send a DICOM test print through the server to a printer entry",
       "A print session as a modality sends it, to the server on 127.0.0.1 at the configured Port under the "
       "printer's AE title, with the configuration's session and layout (its FILM as BLUE FILM); prints each "
       "step's answer. What it created is deleted and the association released, also after a refused step. Exit "
       "status 0 only when it was printed, 1 when a step was refused or not answered.",
       {{"--timeout", "SECONDS", "wait this long for each answer of the server (default 15)"},
        kCallingAETitle,
        {"--medium", "TERM", "PAPER, CLEAR FILM, BLUE FILM, MAMMO CLEAR FILM or MAMMO BLUE FILM"},
        {"--magnification", "TERM", "REPLICATE, BILINEAR, CUBIC or NONE (default: none sent, the server's own)"},
        {"--illumination", "CD_M2", "the light box's luminance, sent with the film box"},
        {"--ambient", "CD_M2", "the reflected ambient light, sent with the film box"},
        {"--presentation-lut", "IDENTITY", "send a Presentation LUT of this shape"},
        {"--bits", "8|12", "bits a pixel sent (default 8; 12 for a 16-bit picture)"},
        {"--picture", "FILE.png", "send this grayscale PNG (8 or 16 bits) instead of the built-in picture"}},
       1, 1, false, RunPrintTest},
      {"restart", "", "restart the server with its start script, then ask it for a C-ECHO",
       "Only for config.cfg: stops the tcpsrv.exe that run in the file's folder (SIGTERM, and SIGKILL for one "
       "that has not ended after 10 s), names those of other folders and leaves them running, starts MORVIDA.bat "
       "in the file's folder and waits for the server to answer (a refused connection only while the script or a "
       "tcpsrv.exe of the folder still runs); exit status 0 only when it answered. A start script that cannot be "
       "started, or that anyone but root and you could change (it, or a folder above it, of another owner or "
       "writable by the group or others), is reported before anything is stopped.",
       {{"--all", nullptr, "stop every tcpsrv.exe on the machine, not only those of the file's folder"}, kTimeout},
       0, 0, true, RunRestart},
  };
  // The table is built on the first call, which C++ guarantees happens once even with several
  // threads, and later calls return the same object. Since the vector is const and lives until the
  // program ends, a caller may keep a reference or pointer to an entry instead of copying it.
  return commands;
}

}  // namespace kelvaro::cli

// lumetra-qa: keeps the acceptance and constancy tests of a site's printers in one SQLite file,
// judges each against the grayscale standard and against the printer's baseline, lists them and
// writes the report for the QA binder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lumetra/calibration/measurement_file.h"
#include "lumetra/qa/qa_database.h"
#include "platform/file_io.h"
#include "lumetra/qa/qa_records.h"
#include "platform/command_line.h"
#include "platform/number_text.h"
#ifdef KV_QA_PDF_REPORT
#include "lumetra/qa/report/qa_report.h"
#include "lumetra/calibration/replace_file.h"
#endif

namespace {

using namespace lumetra::qa;
using lumetra::LocalTime;
using lumetra::ParseTime;
using lumetra::UtcNow;

constexpr const char* kProgram = "lumetra-qa";
// kPassed doubles as plain success for list, show, report and tolerances; kFailed comes from
// record alone, for a test that was judged and did not pass. Scripts can so tell a bad printer (1)
// from a command that could not do its work (2). The usage text states these numbers, so both must
// change together.
constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kError = 2;

// The option names here are spelled again in the SplitArguments call of each command, which
// decides what is accepted; a new option has to be added in both places.
const char* const kUsage =
    "Usage: lumetra-qa --db FILE COMMAND ...\n"
    "Keeps the acceptance and constancy tests of printers in an SQLite database FILE and judges\n"
    "them: against the grayscale standard (the JNDs per P-value step of each interval within\n"
    "the tolerance of their mean) and, for constancy tests, against the printer's baseline.\n"
    "\n"
    "  record --printer AETITLE --kind acceptance|constancy MEASUREMENTS [--note TEXT]\n"
    "         [--measured TIME] [--json]\n"
    "      stores a measurement file with its verdicts; exit 0 when it passes, 1 when not.\n"
    "      TIME: YYYY-MM-DD[ HH:MM[:SS]] in local time (Z at the end: UTC); default now\n"
    "  list [--printer AETITLE] [--json]\n"
    "      the printer's records, oldest first (without --printer: every printer)\n"
    "  show ID [--json]\n"
    "      one record with its densities\n"
    "  report --printer AETITLE -o REPORT.pdf\n"
    "      a PDF of the printer's records and a plot of the tracked densities over time\n"
    "  tolerances --printer AETITLE [--light D] [--mid D] [--difference D]\n"
    "         [--conformance PERCENT] [--light-level P|auto] [--mid-level P|auto]\n"
    "         [--high-level P|auto] [--low-level P|auto] [--json]\n"
    "      shows or sets the printer's tolerances (defaults: light 0.05, mid 0.15,\n"
    "      difference 0.15, conformance 20 %; steps chosen from the baseline)\n"
    "\n"
    "Exit status: 0 success (record: passed), 1 record: failed, 2 usage or other error.\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

// For trouble with files or the database. It returns the status so that a command can end with
// "return Fail(...)", and writes to stderr so that JSON on stdout stays parseable.
int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return kError;
}

// For a wrong command line: the same status as Fail, plus a pointer to the help.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry \"%s --help\".\n", kProgram, message.c_str(), kProgram);
  return kError;
}

// With sign set, values that are not negative get a plus: Fixed(0.0312, 3, true) gives "+0.031".
// snprintf cuts a text that would not fit the buffer instead of overrunning it.
std::string Fixed(double v, int digits, bool sign = false) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, sign ? "%+.*f" : "%.*f", digits, v);
  return buffer;
}

// The command's words after the command name: options with values and the plain arguments.
struct Arguments {
  // Keyed by the option as typed, dashes included, so "-o" and "--output" are separate entries and
  // a command taking both has to look up both.
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;
  std::vector<std::string> plain;
  // A flag given twice is simply found at its first place; repeating one is no error, unlike an
  // option with a value.
  bool Flag(const std::string& name) const {
    for (const std::string& f : flags)
      if (f == name) return true;
    return false;
  }
  // nullptr means not given, which differs from given with an empty value. The pointer leads into
  // options, so it holds only while this object lives and the entry stays.
  const std::string* Option(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
  }
};

// Splits argv[from..] by the options the command takes; false with error for others.
bool SplitArguments(int argc, char** argv, int from, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags, Arguments& out, std::string& error) {
  // The body moves i forward too, when an option takes the next word as its value and when "--"
  // hands over the rest.
  for (int i = from; i < argc; ++i) {
    std::string arg = argv[i];
    // After "--" every word is plain, which lets a measurement file have a name that begins with a
    // dash.
    if (arg == "--") {
      for (++i; i < argc; ++i) out.plain.push_back(argv[i]);
      break;
    }
    // An empty word and a lone "-" count as plain arguments too, not as options.
    if (arg.size() < 2 || arg[0] != '-') {
      out.plain.push_back(arg);
      continue;
    }
    std::string value;
    // hasValue says that the value came within the word itself, after "="; the next word is then
    // left alone. From here on arg is compared as the bare option name.
    const bool hasValue = platform::SplitLongOption(arg, value);
    bool known = false;
    for (const std::string& f : flags) {
      // A flag written with a value does not match here and so ends as an unknown option below.
      if (arg == f && !hasValue) {
        out.flags.push_back(arg);
        known = true;
      }
    }
    for (const std::string& v : valued) {
      if (arg != v) continue;
      known = true;
      // The next word is taken whatever it looks like, so "--light -0.1" reads -0.1 as the value,
      // and "--note --json" stores "--json" as the note.
      if (!hasValue) {
        if (i + 1 >= argc) {
          error = arg + " needs a value";
          return false;
        }
        value = argv[++i];
      }
      // Giving an option twice is refused, since neither value could be preferred without
      // surprise. The test must come before the assignment, which would overwrite the first value.
      if (out.options.count(arg)) {
        error = arg + " is given twice";
        return false;
      }
      out.options[arg] = value;
    }
    if (!known) {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

// Callers go on with the name that CheckPrinterName puts into printer, not with the option's raw
// text, so that storing and looking up use the same form.
bool PrinterOf(const Arguments& a, std::string& printer, std::string& error) {
  const std::string* p = a.Option("--printer");
  if (!p) {
    error = "--printer AETITLE is needed";
    return false;
  }
  return CheckPrinterName(*p, printer, error);
}

// One line per document, without indentation. A write error is not looked at here; the commands
// find it when they flush stdout.
void PrintJson(const nlohmann::json& j) { std::fputs((j.dump() + "\n").c_str(), stdout); }

// The lines of one record's verdicts, as record and show print them.
std::string Details(const Record& r) {
  std::string out;
  // Without verdicts there are no checks or conformance to list, so VerdictText's words stand
  // alone.
  if (!r.verdicts) {
    out += "  " + VerdictText(r) + "\n";
    return out;
  }
  const Verdicts& v = *r.verdicts;
  if (v.baselineId) out += "  Baseline: record " + std::to_string(*v.baselineId) + "\n";
  // The check's name selects its label; "difference" is the one that spans two levels and so uses
  // lowLevel as well.
  for (const StepCheck& c : v.checks) {
    std::string what;
    if (c.name == "light") what = "lightest step (level " + std::to_string(c.level) + ")";
    if (c.name == "mid") what = "mid-density step (level " + std::to_string(c.level) + ")";
    if (c.name == "difference") {
      what = "density difference (levels " + std::to_string(c.level) + " and " + std::to_string(c.lowLevel) + ")";
    }
    char line[256];
    // The longest label, "density difference (levels 255 and 255):", has 40 characters, so a width
    // of 44 keeps the columns in line. A light step of 0.232 against 0.210 with tolerance 0.05
    // prints 0.232, baseline 0.210, +0.022, within, ±0.05.
    std::snprintf(line, sizeof line, "  %-44s %6.3f  baseline %6.3f  %s  %s \u00B1%g\n", (what + ":").c_str(), c.value,
                  c.baseline, Fixed(c.deviation, 3, true).c_str(), c.within ? "within" : "OUTSIDE", c.tolerance);
    out += line;
  }
  const ConformanceSummary& s = v.conformance;
  // tolerance and worstRelative are fractions and are printed as percentages: 0.2 becomes "20" and
  // -0.134 becomes "-13.4". When nothing was judged these numbers mean nothing, so the reason is
  // printed instead.
  if (s.judged) {
    out += std::string("  Conformance: ") + (s.conforms ? "conforms" : "does not conform") + " (" +
           std::to_string(s.intervals) + " intervals, " + std::to_string(s.outside) + " outside \u00B1" +
           Fixed(s.tolerance * 100.0, 0) + " %; worst " + std::to_string(s.worstFrom) + " to " +
           std::to_string(s.worstTo) + ": " + Fixed(s.worstRelative * 100.0, 1, true) + " %)\n";
  } else {
    out += "  Conformance: not judged: " + s.error + "\n";
  }
  return out;
}

// Shared by record and show, so that both introduce a record alike. The stored time is turned into
// local time for display.
std::string Heading(const Record& r) {
  return "Record " + std::to_string(r.id) + ": " + KindName(r.kind) + " test of " + r.printer + ", measured " +
         LocalTime(r.measuredAt) + "\n";
}

// Leaves the waiting time at Open's default, so each command waits up to 15 seconds for another
// program that is writing. create decides whether a missing file is made or is an error.
std::unique_ptr<Database> OpenDatabase(const std::string& path, bool create, std::string& error) {
  return Database::Open(path, create, error);
}

// Checks the whole command line and loads the measurement file before opening the database, so
// that a typing mistake or an unreadable file neither creates a database nor stores anything.
// AddRecord then judges and stores in one step, and what is printed comes from the record it
// filled in.
int RecordCommand(const std::string& dbPath, int argc, char** argv, int from) {
  Arguments a;
  std::string error;
  if (!SplitArguments(argc, argv, from, {"--printer", "--kind", "--note", "--measured"}, {"--json"}, a, error)) {
    return UsageError("record: " + error);
  }
  Record r;
  if (!PrinterOf(a, r.printer, error)) return UsageError("record: " + error);
  const std::string* kind = a.Option("--kind");
  if (!kind || !ParseKind(*kind, r.kind)) return UsageError("record: --kind acceptance or --kind constancy is needed");
  if (a.plain.size() != 1) return UsageError("record: one measurement file is needed");
  if (const std::string* note = a.Option("--note")) {
    // The byte must be unsigned: as a signed char the bytes of a UTF-8 letter would be negative
    // and count as below 0x20. Line breaks and tabs are allowed, other codes below 0x20 are not.
    for (unsigned char c : *note) {
      if (c < 0x20 && c != '\n' && c != '\t') return UsageError("record: the note holds a control character");
    }
    // The limit counts bytes, so a note with many non-ASCII letters reaches it with fewer
    // characters.
    if (note->size() > 10000) return UsageError("record: the note is longer than 10000 bytes");
    r.note = *note;
  }
  // The default; --measured replaces it below.
  r.measuredAt = UtcNow();
  if (const std::string* measured = a.Option("--measured")) {
    if (!ParseTime(*measured, r.measuredAt)) {
      return UsageError("record: --measured: \"" + *measured + "\" is no time of the form YYYY-MM-DD[ HH:MM[:SS]]");
    }
    // A constancy test is judged against an acceptance test measured no later than itself, so an
    // acceptance test dated ahead would be passed over by the tests made before that date. The
    // present moment itself is accepted.
    if (r.measuredAt > UtcNow()) return UsageError("record: --measured: " + *measured + " lies in the future");
  }
  const std::string& path = a.plain[0];
  lumetra::MeasurementFile file;
  if (!lumetra::LoadMeasurementFile(path, file, error)) return Fail(error);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // The absolute path keeps the record meaningful when later commands run from another directory.
  // lexically_normal works on the text alone: "/data/a/../m.txt" becomes "/data/m.txt". If the
  // path cannot be made absolute, it is kept as given.
  r.source = ec ? path : absolute.lexically_normal().string();
  r.steps = file.steps;
  // What the measurement file states wins; the defaults fill in just what it leaves out, each
  // value on its own.
  r.illumination = file.illumination.value_or(lumetra::kDefaultIllumination);
  r.ambient = file.ambient.value_or(lumetra::kDefaultAmbient);

  // Creation is allowed here, so a site's first record also makes its database.
  std::unique_ptr<Database> db = OpenDatabase(dbPath, true, error);
  if (!db) return Fail(error);
  if (!db->AddRecord(r, error)) return Fail(path + ": " + error);
  if (a.Flag("--json")) {
    PrintJson(RecordJson(r, false));
  } else {
    std::fputs((Heading(r) + Details(r)).c_str(), stdout);
    std::printf("%s\n", r.passed ? "Passed." : "FAILED.");
  }
  // The record is already stored by now, so status 2 from here means that the output was lost, not
  // that the record was.
  if (std::fflush(stdout) != 0) return kError;
  return r.passed ? kPassed : kFailed;
}

// Text is printed printer by printer while JSON is gathered and written at the end, so a database
// error midway can follow some text but never leaves half a JSON document.
int ListCommand(const std::string& dbPath, int argc, char** argv, int from) {
  Arguments a;
  std::string error;
  if (!SplitArguments(argc, argv, from, {"--printer"}, {"--json"}, a, error)) return UsageError("list: " + error);
  if (!a.plain.empty()) return UsageError("list: unexpected \"" + a.plain[0] + "\"");
  // Reading must not create the file: a mistyped path is reported rather than answered with an
  // empty new database.
  std::unique_ptr<Database> db = OpenDatabase(dbPath, false, error);
  if (!db) return Fail(error);
  const bool json = a.Flag("--json");
  std::vector<std::string> printers;
  // A printer named on the command line is not looked up among the known ones; with nothing stored
  // it is listed with 0 records and the command still succeeds.
  if (a.Option("--printer")) {
    std::string printer;
    if (!PrinterOf(a, printer, error)) return UsageError("list: " + error);
    printers.push_back(printer);
  } else if (!db->Printers(printers, error)) {
    return Fail(error);
  }
  nlohmann::json all = nlohmann::json::array();
  for (const std::string& printer : printers) {
    std::vector<Record> records;
    if (!db->Records(printer, records, error)) return Fail(error);
    if (json) {
      nlohmann::json list = nlohmann::json::array();
      for (const Record& r : records) list.push_back(RecordJson(r, false));
      all.push_back({{"printer", printer}, {"records", list}});
      continue;
    }
    std::printf("%s: %zu record%s\n", printer.c_str(), records.size(), records.size() == 1 ? "" : "s");
    if (records.empty()) continue;
    std::printf("  %4s  %-16s  %-10s  %s\n", "ID", "Measured", "Kind", "Result");
    for (const Record& r : records) {
      // int64_t is long on some platforms and long long on others; the cast makes it match %lld on
      // all.
      std::printf("  %4lld  %-16s  %-10s  %s\n", static_cast<long long>(r.id), LocalTime(r.measuredAt).c_str(),
                  KindName(r.kind), VerdictText(r).c_str());
    }
  }
  // The shape depends on the call: with --printer the printer's object itself, otherwise an object
  // whose "printers" holds the array. all[0] exists in the first case because printers then has
  // exactly one entry.
  if (json) PrintJson(a.Option("--printer") ? all[0] : nlohmann::json{{"printers", all}});
  return std::fflush(stdout) == 0 ? kPassed : kError;
}

int ShowCommand(const std::string& dbPath, int argc, char** argv, int from) {
  Arguments a;
  std::string error;
  if (!SplitArguments(argc, argv, from, {}, {"--json"}, a, error)) return UsageError("show: " + error);
  int id = 0;
  // The count is tested first, so plain[0] is read only when it exists.
  if (a.plain.size() != 1 || !platform::ParseIntText(a.plain[0], id) || id < 1) {
    return UsageError("show: one record number (ID) is needed");
  }
  std::unique_ptr<Database> db = OpenDatabase(dbPath, false, error);
  if (!db) return Fail(error);
  Record r;
  // A missing record and a database error both come back as false, told apart by the text of
  // error; either way the status is 2, not 1.
  if (!db->Find(id, r, error)) return Fail(error);
  if (a.Flag("--json")) {
    PrintJson(RecordJson(r, true));
    return std::fflush(stdout) == 0 ? kPassed : kError;
  }
  std::string out = Heading(r);
  out += "  Recorded " + LocalTime(r.recordedAt) + " from " + (r.source.empty() ? "(not kept)" : r.source) + "\n";
  char line[160];
  std::snprintf(line, sizeof line, "  Light box L0 %g cd/m2, ambient La %g cd/m2\n", r.illumination, r.ambient);
  out += line;
  if (!r.note.empty()) out += "  Note: " + r.note + "\n";
  out += Details(r);
  out += std::string("  Result: ") + VerdictText(r) + "\n";
  out += "  Densities (P-value density):\n";
  for (const lumetra::MeasuredStep& s : r.steps) {
    std::snprintf(line, sizeof line, "    %3d %.3f\n", s.level, s.density);
    out += line;
  }
  std::fputs(out.c_str(), stdout);
  return std::fflush(stdout) == 0 ? kPassed : kError;
}

// "auto" (the baseline's step), or a level 0..255.
bool ParseLevelOption(const std::string& text, std::optional<int>& level) {
  if (text == "auto") {
    // An empty level is itself a setting, "choose from the baseline". It differs from leaving the
    // option out, which keeps the level stored so far.
    level.reset();
    return true;
  }
  int v = 0;
  if (!platform::ParseIntText(text, v) || v < 0 || v > 255) return false;
  level = v;
  return true;
}

// conformance is given here as the stored fraction (0.2), while the option and the text output use
// percent (20). A level is a number or the string "auto", so a reader must expect both types.
nlohmann::json TolerancesJson(const std::string& printer, const Tolerances& t) {
  auto level = [](const std::optional<int>& l) { return l ? nlohmann::json(*l) : nlohmann::json("auto"); };
  return {{"printer", printer},           {"light", t.light},
          {"mid", t.mid},                 {"difference", t.difference},
          {"conformance", t.conformance}, {"light_level", level(t.lightLevel)},
          {"mid_level", level(t.midLevel)}, {"high_level", level(t.highLevel)},
          {"low_level", level(t.lowLevel)}};
}

// Loads the printer's present tolerances, lays the given options over them and writes the whole
// set back, so options left out keep their values. Without any such option it just shows them.
int TolerancesCommand(const std::string& dbPath, int argc, char** argv, int from) {
  Arguments a;
  std::string error;
  // The order of these two lists must match targets and levelTargets below, which are paired with
  // them by index.
  const std::vector<std::string> densities = {"--light", "--mid", "--difference"};
  const std::vector<std::string> levels = {"--light-level", "--mid-level", "--high-level", "--low-level"};
  std::vector<std::string> valued = {"--printer", "--conformance"};
  valued.insert(valued.end(), densities.begin(), densities.end());
  valued.insert(valued.end(), levels.begin(), levels.end());
  if (!SplitArguments(argc, argv, from, valued, {"--json"}, a, error)) return UsageError("tolerances: " + error);
  if (!a.plain.empty()) return UsageError("tolerances: unexpected \"" + a.plain[0] + "\"");
  std::string printer;
  if (!PrinterOf(a, printer, error)) return UsageError("tolerances: " + error);
  // --printer is known to be present by now and unknown options were refused, so a second entry
  // must be a tolerance to set. --json is kept among the flags and does not count as a change.
  const bool changes = a.options.size() > 1;
  // A missing database is created only when there is something to store in it.
  std::unique_ptr<Database> db = OpenDatabase(dbPath, changes, error);
  if (!db) return Fail(error);
  Tolerances t;
  if (!db->GetTolerances(printer, t, error)) return Fail(error);
  double* targets[] = {&t.light, &t.mid, &t.difference};
  for (size_t i = 0; i < densities.size(); ++i) {
    if (const std::string* v = a.Option(densities[i])) {
      if (!platform::ParseRealText(*v, *targets[i])) return UsageError("tolerances: " + densities[i] + ": \"" + *v + "\" is no number");
    }
  }
  if (const std::string* v = a.Option("--conformance")) {
    double percent = 0.0;
    if (!platform::ParseRealText(*v, percent)) return UsageError("tolerances: --conformance: \"" + *v + "\" is no number");
    // From percent to the fraction that Tolerances holds: "--conformance 15" is stored as 0.15.
    t.conformance = percent / 100.0;
  }
  std::optional<int>* levelTargets[] = {&t.lightLevel, &t.midLevel, &t.highLevel, &t.lowLevel};
  for (size_t i = 0; i < levels.size(); ++i) {
    if (const std::string* v = a.Option(levels[i])) {
      if (!ParseLevelOption(*v, *levelTargets[i])) {
        return UsageError("tolerances: " + levels[i] + ": \"" + *v + "\" is neither a level 0 to 255 nor auto");
      }
    }
  }
  // Every option has been parsed by now, so one bad value among several leaves the stored
  // tolerances as they were.
  if (changes && !db->SetTolerances(printer, t, error)) return Fail(error);
  if (a.Flag("--json")) {
    PrintJson(TolerancesJson(printer, t));
  } else {
    auto level = [](const std::optional<int>& l) { return l ? "level " + std::to_string(*l) : std::string("from the baseline"); };
    std::printf("%s: lightest step \u00B1%g (%s), mid-density step \u00B1%g (%s),\n", printer.c_str(), t.light,
                level(t.lightLevel).c_str(), t.mid, level(t.midLevel).c_str());
    std::printf("  density difference \u00B1%g (high %s, low %s), conformance \u00B1%g %%\n", t.difference,
                level(t.highLevel).c_str(), level(t.lowLevel).c_str(), t.conformance * 100.0);
  }
  return std::fflush(stdout) == 0 ? kPassed : kError;
}

// The command line is checked in full even in a build without the PDF report, so mistakes in it
// get the same answer in both builds.
int ReportCommand(const std::string& dbPath, int argc, char** argv, int from) {
  Arguments a;
  std::string error;
  if (!SplitArguments(argc, argv, from, {"--printer", "-o", "--output"}, {}, a, error)) {
    return UsageError("report: " + error);
  }
  std::string printer;
  if (!PrinterOf(a, printer, error)) return UsageError("report: " + error);
  // Both spellings may be given at once, being separate options; -o then wins.
  const std::string* output = a.Option("-o") ? a.Option("-o") : a.Option("--output");
  if (!output || output->empty()) return UsageError("report: -o REPORT.pdf is needed");
  if (!a.plain.empty()) return UsageError("report: unexpected \"" + a.plain[0] + "\"");
#ifdef KV_QA_PDF_REPORT
  std::unique_ptr<Database> db = OpenDatabase(dbPath, false, error);
  if (!db) return Fail(error);
  ReportInput input;
  input.printer = printer;
  input.database = dbPath;
  input.generatedAt = UtcNow();
  if (!db->Records(printer, input.records, error) || !db->GetTolerances(printer, input.tolerances, error)) {
    return Fail(error);
  }
  // With no records there is nothing to plot, and stopping here leaves an existing report file
  // untouched.
  if (input.records.empty()) return Fail(dbPath + " holds no record of " + printer);
  std::string pdf;
  // The PDF is built completely in memory first, so a failure while making it does not touch the
  // output file.
  if (!MakeReportPdf(input, pdf, error)) return Fail(error);
  if (!lumetra::ReplaceFileContent(*output, pdf, error)) return Fail(error);
  std::printf("Wrote %s (%zu record%s of %s)\n", output->c_str(), input.records.size(),
              input.records.size() == 1 ? "" : "s", printer.c_str());
  return std::fflush(stdout) == 0 ? kPassed : kError;
#else
  (void)dbPath;
  return Fail("this lumetra-qa is built without the PDF report (a build with the user interface has it)");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  platform::FailWritesBeyondTheFileSizeLimit();
  // Comes before the checks below, so that --help and --version work without a database or a
  // command.
  if (platform::AnswerInfoRequest(argc, argv, kProgram, kUsage)) return 0;
  std::string db;
  int i = 1;
  // --db is recognised before the command only; the first other word ends the loop and is taken as
  // the command. If --db is repeated, the last one counts.
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--db" && i + 1 < argc) {
      db = argv[++i];
    } else if (arg.rfind("--db=", 0) == 0) {
      // Skips the five characters of "--db=". Nothing after them leaves db empty, which is refused
      // below like a missing option.
      db = arg.substr(5);
    } else if (arg == "--db") {
      return UsageError("--db needs a file");
    } else {
      break;
    }
  }
  if (i >= argc) return UsageError("no command given");
  if (db.empty()) return UsageError("--db FILE is needed before the command");
  const std::string command = argv[i];
  // Each command gets the index after its own name, so SplitArguments never sees the command or
  // --db. All branches return, so going past them means that no name matched.
  try {
    if (command == "record") return RecordCommand(db, argc, argv, i + 1);
    if (command == "list") return ListCommand(db, argc, argv, i + 1);
    if (command == "show") return ShowCommand(db, argc, argv, i + 1);
    if (command == "report") return ReportCommand(db, argc, argv, i + 1);
    if (command == "tolerances") return TolerancesCommand(db, argc, argv, i + 1);
  } catch (const std::bad_alloc&) {
    return Fail(db + ": out of memory");
  }
  return UsageError("unknown command \"" + command + "\"");
}

// The commands on the three lists: printer, paper and header list, add and remove, with the rules
// and messages of the Printer and Paper pages.
#include <algorithm>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/cli/key_reference.h"
#include "kelvaro/cli/record_checks.h"
#include "kelvaro/cli/setting_keys.h"
#include "kelvaro/config/paper_sizes.h"
#include "platform/encoding.h"

namespace kelvaro::cli {

namespace {

// Characters on a terminal line: UTF-8 sequences count once.
std::size_t Width(const std::string& utf8) {
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). "é" is C3 A9: C3
  // counts, A9 & C0 is 80 and does not, so the width is 1.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A table with a heading row, columns two blanks apart, no blanks after the last column.
void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // The larger of both sizes is taken, so a short row does not cut off the columns found so far.
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Padded by Width and not by size(), or cells with characters of several bytes would shift
      // the columns after them.
      if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
}

// A text option or argument as Windows-1252, checked as a value of the file.
std::string TextArgument(const std::string& utf8, const std::string& what) {
  std::string text, why;
  if (!TextValue(utf8, text, why)) Fail(kExitUsage, what + ": " + why);
  return text;
}

// The same for the value of an entry ("KEY = value"), without the blanks at its ends, which the
// reader would drop.
std::string EntryArgument(const std::string& utf8, const std::string& what) {
  // Trimmed before the check, so a value of blanks alone arrives as empty and RunPrinterAdd
  // reports it as missing.
  return TextArgument(TrimmedAsRead(utf8), what);
}

// A list as its page shows it, a table under a heading row, or with --json its entries.
template <class List, class Keys, class Row>
int PrintList(sContext& ctx, const List& list, const Keys& keys, std::vector<std::string> heading, Row row) {
  if (ctx.Json) {
    ctx.Out << JsonLine(RecordsJson(list, keys));
    return kExitOk;
  }
  std::vector<std::vector<std::string>> rows = {std::move(heading)};
  for (const auto& entry : list) rows.push_back(row(entry));
  PrintTable(ctx.Out, rows);
  return kExitOk;
}

// The last step of the add and remove commands: loaded is the state read from the file, model the
// edited copy.
int SaveList(sContext& ctx, const sLoaded& loaded, const sConfiguration& model) {
  return SaveConfiguration(ctx, loaded, model, ctx.Has("--dry-run"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Printers

int RunPrinterList(sContext& ctx) {
  // Listing reads without taking the lock, so it does not wait for a save in progress.
  const sLoaded loaded = LoadConfiguration(ctx);
  return PrintList(ctx, loaded.Model.Printers, PrinterKeys(), {"AETitle", "Description", "Address", "Queue"},
                   [](const sPrinter& p) {
                     return std::vector<std::string>{Utf8(p.PrinterAETitle), Utf8(p.Description),
                                                     Utf8(p.PrinterAddress), Utf8(p.PrinterQueue)};
                   });
}

// Loads under the lock first, then checks the new entry completely before a copy of the model is
// changed. loaded itself stays as read, because SaveConfiguration compares the copy with it to
// find the changes.
int RunPrinterAdd(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sPrinter printer;
  printer.PrinterAETitle = EntryArgument(ctx.Args[0], "AETITLE");
  printer.PrinterAddress = EntryArgument(ctx.Option("--address"), "--address");
  printer.PrinterQueue = EntryArgument(ctx.Option("--queue"), "--queue");
  printer.Description = EntryArgument(ctx.Option("--description"), "--description");
  std::string missing;
  // The table holds references to the members of printer, so it sees their final values without
  // copying and must not outlive printer.
  const struct {
    const std::string& value;
    const char* name;
  } fields[] = {{printer.PrinterAETitle, "AETITLE"},
                {printer.PrinterAddress, "--address"},
                {printer.PrinterQueue, "--queue"},
                {printer.Description, "--description"}};
  for (const auto& field : fields) {
    // Collects the names of all empty fields instead of stopping at the first: with only the title
    // and --address given, the message lists "--queue, --description".
    if (field.value.empty()) missing += (missing.empty() ? "" : ", ") + std::string(field.name);
  }
  if (!missing.empty()) Fail(kExitUsage, "Fill out all fields. (missing: " + missing + ")");

  sConfiguration model = loaded.Model;
  if (model.Printers.ContainsAETitle(printer.PrinterAETitle)) {
    Fail(kExitExists, "'" + ctx.Args[0] + "': Printer already exists");
  }
  model.Printers.AddTail(printer);
  return SaveList(ctx, loaded, model);
}

// Matches the AE title exactly and removes the first entry that has it; a second one with the same
// title stays. When nothing matches, the command ends before anything is saved.
int RunPrinterRemove(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sConfiguration model = loaded.Model;
  const int index = FindPrinter(model, Cp1252Argument(ctx.Args[0], "AETITLE"));
  if (index < 0) Fail(kExitUsage, "there is no printer with the AE title '" + ctx.Args[0] + "'");
  model.Printers.RemoveByIndex(index);
  return SaveList(ctx, loaded, model);
}

// ---------------------------------------------------------------------------
// Paper sizes

int RunPaperList(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  // The headings and the values of the row below are matched by position alone, so a column added
  // to one has to be added to the other at the same place.
  return PrintList(ctx, loaded.Model.PaperSizes, PaperKeys(),
                   {"Title", "Description", "Label", "Header", "Width", "Height", "SkipX", "SkipY", "OffX", "OffY"},
                   [](const sPaper& p) {
                     return std::vector<std::string>{Utf8(p.Name), Utf8(p.Description), Utf8(p.PaperLabel),
                                                     Utf8(p.HeaderName), std::to_string(p.SizeX),
                                                     std::to_string(p.SizeY), std::to_string(p.SkipX),
                                                     std::to_string(p.SkipY), std::to_string(p.OffsetX),
                                                     std::to_string(p.OffsetY)};
                   });
}

// Needs a title and --size. The standard sheet named by --size supplies width, height and label,
// and --label can then replace the label. The checks run before the model is copied, so a refused
// entry leaves nothing to undo.
int RunPaperAdd(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sPaper paper;
  paper.Name = TextArgument(ctx.Args[0], "TITLE");
  if (paper.Name.empty()) {
    Fail(kExitUsage, "No title for paper size defined. Fill in a proper title that is available at your printing "
                     "client, i.e. '14INX17IN'.");
  }
  // The title names the entry's section in the file, so it has to pass this check beyond that of
  // an ordinary text value.
  if (const std::string problem = SectionNameProblem(paper.Name); !problem.empty()) {
    Fail(kExitUsage, "TITLE: the name " + problem);
  }
  if (!ctx.Has("--size")) {
    Fail(kExitUsage, "No proper page size defined. A Page can not have the width or height defined with 0. "
                     "(--size names a standard paper size)");
  }
  const std::string size = ctx.Option("--size");
  int position = -1;
  std::string names;
  // The standard paper sizes, then DICOM's film sizes (A4 and A3 are both: the first one counts).
  for (int i = 0; i < StandardSheetCount; ++i) {
    const std::string name = StandardSheetName(i);
    // The separators on both sides make the search compare whole names: "A" is not found in "A4,
    // A3", because ", A, " does not occur there. A repeated name is thus listed once in the
    // message.
    const bool seen = (", " + names + ", ").find(", " + name + ", ") != std::string::npos;
    if (position < 0 && EqualIgnoringCaseAscii(name, size)) position = i;
    if (!seen) names += (i == 0 ? "" : ", ") + name;
  }
  if (position < 0) Fail(kExitUsage, "--size '" + size + "' is not a standard paper size (" + names + ")");
  StandardSheetValues(position, paper.SizeX, paper.SizeY, paper.PaperLabel);
  // Has to follow StandardSheetValues, which sets the label itself. An empty --label is honoured
  // too and leads to the warning below, which does not stop the command.
  if (ctx.Has("--label")) paper.PaperLabel = EntryArgument(ctx.Option("--label"), "--label");
  if (paper.PaperLabel.empty()) {
    ctx.Warn("No proper paper label defined. The selection of the correct paper tray of the printer might fail.");
  }

  sConfiguration model = loaded.Model;
  if (model.PaperSizes.ContainsName(paper.Name)) Fail(kExitExists, "'" + ctx.Args[0] + "': Paper already exists");
  model.PaperSizes.AddTail(paper);
  return SaveList(ctx, loaded, model);
}

int RunPaperRemove(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sConfiguration model = loaded.Model;
  const std::string name = Cp1252Argument(ctx.Args[0], "TITLE");
  if (!model.PaperSizes.RemoveByName(name)) Fail(kExitUsage, "there is no paper size '" + ctx.Args[0] + "'");
  // The default page size keeps its name, as on the Paper page; the check reports it.
  if (model.Layout.PageSize == name && !model.PaperSizes.ContainsName(name)) {
    // Not reached while another paper size of the same name remains, since PageSize then still
    // names an existing one.
    ctx.Warn("the default page size (PageSize) names '" + ctx.Args[0] + "', which is gone: set PageSize to another "
             "paper size");
  }
  return SaveList(ctx, loaded, model);
}

// ---------------------------------------------------------------------------
// Header bitmaps

int RunHeaderList(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  return PrintList(ctx, loaded.Model.Headers, HeaderKeys(), {"Name", "File"}, [](const sHeader& h) {
    return std::vector<std::string>{Utf8(h.Name), Utf8(h.IncludeFile)};
  });
}

// The name is changed to capitals before the duplicate check, so adding "logo" when "LOGO" exists
// ends with kExitExists. The message shows the name in capitals, as it would have been stored.
int RunHeaderAdd(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sHeader header;
  header.Name = platform::UpperCaseWindows1252(TextArgument(ctx.Args[0], "NAME"));
  header.IncludeFile = EntryArgument(ctx.Args[1], "FILE");
  if (const std::string problem = SectionNameProblem(header.Name); !problem.empty()) {
    Fail(kExitUsage, "NAME: the name " + problem);
  }
  sConfiguration model = loaded.Model;
  if (model.Headers.ContainsName(header.Name)) {
    Fail(kExitExists, "'" + Utf8(header.Name) + "': Header bitmap already exists");
  }
  model.Headers.AddTail(header);
  return SaveList(ctx, loaded, model);
}

// Edits a copy, so that SaveConfiguration can show the removal against the state that was loaded;
// an unknown name ends the command before that.
int RunHeaderRemove(sContext& ctx) {
  const sLoaded loaded = LoadForChange(ctx);
  sConfiguration model = loaded.Model;
  // Paper sizes that name it keep the name, as on the Paper page.
  if (!model.Headers.RemoveByName(Cp1252Argument(ctx.Args[0], "NAME"))) {
    Fail(kExitUsage, "there is no header bitmap '" + ctx.Args[0] + "'");
  }
  return SaveList(ctx, loaded, model);
}

}  // namespace kelvaro::cli

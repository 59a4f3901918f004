/*
 * Turns the collected wizard answers into the summary text for the print clients and into entries
 * and settings of a configuration. Neither function checks the answers; both rely on the pages
 * having refused incomplete ones.
 */
#include "kelvaro/wizard/wizard_answers.h"

#include <vector>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/paper_sizes.h"

namespace {

// The placeholders must match the values in WizardSummary in number and order, eight of each.
// Longer labels are followed by fewer tabs so that the values line up.
const char* const kSummaryFormat =
    "Configured values that might be set on the print clients:\r\n\r\n[NETWORK]\r\nAETITLE:\t\t\t%s\r\n"
    "HOST:\t\t\t%s\r\nPORT:\t\t\t%i\r\n\r\n[LAYOUT]\r\nSIZE:\t\t\t%s\r\nORIENTATION:\t\t%s\r\n"
    "MAGNIFICATION:\t\tBILINEAR\r\nBORDERDENSITY:\t\t%s\r\nEMPTYIMAGEDENSITY:\t%s\r\nTRIM:\t\t\t%s";

// Shown as it stands, because the wizard asks for the printer's address but not for the server's
// own.
const char* const kHostText = "{IP address or hostname of the MORVIDA server machine}";

}  // namespace

std::string WizardSummary(const WizardAnswers& a) {
  // An orientation other than the first (PORTRAIT) is the second, as ApplyWizardAnswers stores it.
  const std::vector<std::string> values = {a.PrinterAETitle,
                                           kHostText,
                                           std::to_string(a.Port),
                                           a.LayoutName,
                                           kelvaro::config::kOrientationWords[a.OrientationIndex == 0 ? 0 : 1],
                                           a.BorderDensity,
                                           a.EmptyImageDensity,
                                           a.Trim ? "YES" : "NO"};
  // Fills the placeholders (%s, %i) in order; the values are copied unchanged.
  std::string text;
  // Only the format is scanned, so a percent sign inside an answer stays as typed. For port 104,
  // "%i" appends "104" and the extra ++p skips the "i".
  size_t next = 0;
  for (const char* p = kSummaryFormat; *p; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'i') && next < values.size()) {
      text += values[next++];
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

// Appends to the lists, so a second call with the same configuration adds the printer and the
// paper size again.
void ApplyWizardAnswers(const WizardAnswers& a, sConfiguration& c, std::string& configFileName) {
  configFileName = a.ConfigName;

  sPrinter printer;
  printer.Description = a.Description;
  printer.PrinterAETitle = a.PrinterAETitle;
  printer.PrinterAddress = a.PrinterAddress;
  printer.PrinterQueue = a.PrinterQueue;
  c.Printers.AddTail(printer);

  int width = 0;
  int height = 0;
  std::string label;
  WizardPaperSizeValues(a.PaperIndex, width, height, label);
  sPaper paper;
  paper.Name = a.LayoutName;
  // For the title 14INX17IN the description is the standard label followed by " (named as
  // 14INX17IN)".
  paper.Description = label + " (named as " + a.LayoutName + ")";
  paper.PaperLabel = label;
  paper.HeaderName.clear();
  paper.SizeX = width;
  paper.SizeY = height;
  paper.SkipX = 20;
  paper.SkipY = 20;
  paper.OffsetX = 0;
  paper.OffsetY = 0;
  c.PaperSizes.AddTail(paper);

  c.SupportsColorImage = a.SupportsColorImage;
  c.PrinterName = a.PrinterName;
  c.BasicGrayscaleMetaSOPClass = a.BasicGrayscaleMetaSOPClass;
  c.BasicColorMetaSOPClass = a.BasicColorMetaSOPClass;
  c.Port = a.Port;
  c.Layout.ImageDistance = a.ImageDistance;
  c.Layout.BorderDensity = a.BorderDensity;
  c.Layout.EmptyImageDensity = a.EmptyImageDensity;
  c.Layout.Trim = a.Trim;
  c.Layout.Orientation = a.OrientationIndex == 0 ? 0 : 1;
  // Must be the same text as paper.Name above, so that the layout names the paper size just added.
  c.Layout.PageSize = a.LayoutName;
}

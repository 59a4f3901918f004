// The calibration target printed through the print server.
#include "lumetra/install/target_print.h"

#include <memory>

#include "lumetra/install/printer_install.h"
#include "platform/encoding.h"

namespace lumetra {

namespace {

using kelvaro::dicomprint::sGrayPicture;
using kelvaro::dicomprint::sTestPrintRequest;

// Takes Windows-1252, as the configuration's values are held. Text that is UTF-8 already, such as
// p.printer, must not go through it, or it would be converted twice.
std::string Quoted(const std::string& cp1252) { return "'" + platform::Windows1252ToUtf8(cp1252) + "'"; }

// Up to five levels are listed in full. From six on, the first three and the last are shown: 0,
// 51, 102, 153, 204, 255 becomes "0, 51, 102, ... 255".
std::string LevelList(const TargetLayout& layout) {
  std::string list;
  const size_t n = layout.patches.size();
  for (size_t i = 0; i < n; ++i) {
    if (i == 3 && n > 5) {
      list += ", ... " + std::to_string(layout.patches.back().p);
      break;
    }
    list += (i ? ", " : "") + std::to_string(layout.patches[i].p);
  }
  return list;
}

}  // namespace

// Prepares the request and its description without sending it. The layout is made first, so
// unusable options fail before the configuration is read. plan is assigned only at the end and
// stays as it was on false.
bool PlanTargetPrint(const std::string& configPath, const std::string& printer, const TargetOptions& options,
                     const std::string& date, TargetPrintPlan& plan, std::string& error) {
  TargetPrintPlan p;
  p.configPath = configPath;
  if (!MakeTargetLayout(options, p.layout, error)) return false;

  sConfiguration model;
  std::string text;
  kelvaro::config::sFileStamp stamp;
  int index = -1;
  if (!ReadServerConfiguration(configPath, model, text, stamp, error) ||
      !FindPrinterEntry(model, configPath, printer, index, error)) {
    return false;
  }
  const sPrinter& entry = model.Printers.GetAt(index);
  p.printer = platform::Windows1252ToUtf8(entry.PrinterAETitle);

  sTestPrintRequest& r = p.request;
  // This assignment fills the whole request from the configuration, so the target's own settings
  // have to follow it; set earlier, they would be overwritten.
  r = kelvaro::dicomprint::TestPrintRequestFor(model, entry);
  r.CallingAETitle = kTargetCallingAETitle;
  // Has to agree with the picture's Depth below: the target is rendered with 8 bits a pixel.
  r.Bits = 8;
  const Gray8Image target = RenderTarget(p.layout, date);
  auto picture = std::make_shared<sGrayPicture>();
  picture->Columns = target.width;
  picture->Rows = target.height;
  picture->Depth = 8;
  picture->Pixels.assign(target.pixels.begin(), target.pixels.end());
  r.Picture = std::move(picture);
  r.PictureName = "calibration target, " + std::to_string(p.layout.patches.size()) + " steps, " + p.layout.paper +
                  ", " + std::to_string(p.layout.dpi) + " dpi";
  // Asked only when the picture is in place, so that the request is judged as it would be sent.
  const std::string problem = kelvaro::dicomprint::TestPrintProblem(r);
  if (!problem.empty()) {
    error = "the target cannot be sent to " + p.printer + ": " + problem;
    return false;
  }

  p.review.push_back("The target: " + std::to_string(p.layout.patches.size()) + " gray patches at the P-values " +
                     LevelList(p.layout) + ", for " + p.layout.paper + " at " + std::to_string(p.layout.dpi) +
                     " dpi: " + std::to_string(target.width) + " x " + std::to_string(target.height) +
                     " pixels, sent with 8 bits a pixel.");
  p.review.push_back("A DICOM test print to " + Quoted(r.CalledAETitle) + " through the server on " + r.Host +
                     ", port " + std::to_string(r.Port) + ", calling AE title " + r.CallingAETitle + ": film size " +
                     Quoted(r.FilmSizeID) + ", " + (r.Orientation == 1 ? "LANDSCAPE" : "PORTRAIT") + ", medium " +
                     r.MediumType + ", the server's own magnification.");
  // The two branches differ in the review text alone; the request is not changed here. What the
  // measured patches mean depends on whether a curve is in effect, so the user is told before
  // printing.
  if (entry.UseGrayGraduation) {
    p.review.push_back("The entry applies its gray curve " + Quoted(entry.GrayGraduationFile) +
                       " to what it prints: the patches show the printer with that curve, as a check of the "
                       "calibration measures it. To calibrate the printer afresh, switch the curve off in Kelvaro "
                       "and restart the server first.");
  } else {
    p.review.push_back("The entry applies no gray curve: the patches show the printer as it is, as a calibration "
                       "measures it.");
  }
  plan = std::move(p);
  return true;
}

}  // namespace lumetra

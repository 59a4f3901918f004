/*
 * Takes a DICOM test print from its settings to its result. RunDicomTestPrint shows three windows
 * in turn: the settings window edits a request and hands it back through Request(), the progress
 * window follows the steps through a callback that also carries Cancel, and the result window
 * shows the summary, the steps and a note on the saved file. The note compares the configuration
 * on screen with the file the server uses, since the two may differ. The gallery factories at the
 * end build the same windows from fixed sample data, without a print.
 */
#include "kelvaro/ui/test_print_dialogs.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>
#include <memory>

#include "kelvaro/config/config_text.h"
#include "kelvaro/dicomprint/png_picture.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/res/test_print_resources.h"
#include "kelvaro/server/save_report.h"
#include "kelvaro/ui/kelvaro.h"
#include "platform/encoding.h"
#include "platform/path.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using kelvaro::dicomprint::eTestPrintStep;
using kelvaro::dicomprint::sTestPrintRequest;
using kelvaro::dicomprint::sTestPrintResult;

namespace {

// The accessible name is what a screen reader announces; the progress bar, for one, shows no text
// of its own.
void NameControl(uikit::Dialog& dialog, int id, const char* name) {
  if (QWidget* w = dialog.Control(id)) w->setAccessibleName(QString::fromUtf8(name));
}

// Puts line breaks between the lines and none at the end. The test is on the text so far, so empty
// lines at the start vanish: "", "a", "b" gives "a\nb".
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings

CTestPrintSettingsDialog::CTestPrintSettingsDialog(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_TEST_PRINT_SETTINGS), parent) {
  OnClicked(kelvaro::IDC_TEST_PRINT_CHOOSE, &CTestPrintSettingsDialog::OnChoosePicture);
  OnClicked(kelvaro::IDC_TEST_PRINT_BUILT_IN, &CTestPrintSettingsDialog::OnBuiltInPicture);
}

// Translates the request into what the controls hold: combo rows, the calling title and the
// picture. This is done before the base class sets the window up, so that DoDataExchange finds the
// members filled. Request() makes the reverse translation, and the two must agree on the row
// numbers.
bool CTestPrintSettingsDialog::OnInitDialog() {
  using namespace kelvaro::dicomprint;
  const sTestPrintRequest& r = m_Request;
  // std::find returns the end of the table for an unknown term, which makes the index equal to
  // kMediumTermCount; the next line then falls back to the first row.
  m_Medium = static_cast<int>(std::find(kMediumTerms, kMediumTerms + kMediumTermCount, r.MediumType) - kMediumTerms);
  if (m_Medium >= kMediumTermCount) m_Medium = 0;
  m_Magnification = static_cast<int>(
      std::find(kMagnificationTerms, kMagnificationTerms + kMagnificationTermCount, r.Magnification) -
      kMagnificationTerms);
  // Row 0 stands for "none sent", so the terms are shifted by one: the first term in the table is
  // row 1. An empty or unknown term ends at row 0.
  m_Magnification = m_Magnification < kMagnificationTermCount ? m_Magnification + 1 : 0;
  m_CallingAETitle = r.CallingAETitle;
  m_Picture = r.Picture;
  // An empty path marks the built-in picture throughout this window, so a name that comes without
  // a picture is dropped.
  m_PicturePath = r.Picture ? r.PictureName : std::string();
  const bool result = Dialog::OnInitDialog();
  // AE titles and film sizes are held in Windows-1252 while the window text is built in UTF-8,
  // hence the conversion of these two values.
  SetControlText(kelvaro::IDC_TEST_PRINT_INTRO,
                 uikit::FromUtf8("A test film to '" + platform::Windows1252ToUtf8(r.CalledAETitle) +
                                 "' through the server on " + r.Host + ", port " + std::to_string(r.Port) +
                                 ", with the configuration's session and layout (film size '" +
                                 platform::Windows1252ToUtf8(r.FilmSizeID) + "') and these settings:"));
  AddTooltip(kelvaro::IDC_TEST_PRINT_MEDIUM,
             "DICOM's Medium Type sent with the film session. The configuration's FILM is sent as BLUE FILM.");
  AddTooltip(kelvaro::IDC_TEST_PRINT_MAGNIFICATION,
             "The Magnification Type sent with the film box; by default none is sent and the server uses its own.");
  AddTooltip(kelvaro::IDC_TEST_PRINT_CALLING,
             "The AE title Kelvaro calls the server under, as a modality calls it under its own.");
  AddTooltip(kelvaro::IDC_TEST_PRINT_CHOOSE,
             "Send a grayscale PNG file (8 or 16 bits) instead of the built-in test picture.");
  ShowPicture();
  return result;
}

void CTestPrintSettingsDialog::DoDataExchange(uikit::DataExchange& dx) {
  dx.ComboIndex(kelvaro::IDC_TEST_PRINT_MEDIUM, m_Medium);
  dx.ComboIndex(kelvaro::IDC_TEST_PRINT_MAGNIFICATION, m_Magnification);
  dx.TextCp1252(kelvaro::IDC_TEST_PRINT_CALLING, m_CallingAETitle);
}

// Brings the picture's name and the button back in line with m_PicturePath. Has to be called after
// each change of the path; the button for the built-in picture is enabled only while another one
// is chosen.
void CTestPrintSettingsDialog::ShowPicture() {
  SetControlText(kelvaro::IDC_TEST_PRINT_PICTURE,
                 uikit::FromUtf8(m_PicturePath.empty() ? std::string("the built-in test picture") : m_PicturePath));
  EnableControl(kelvaro::IDC_TEST_PRINT_BUILT_IN, !m_PicturePath.empty());
}

void CTestPrintSettingsDialog::OnChoosePicture() {
  if (!UpdateData(true)) return;
  uikit::FileRequest request;
  request.open = true;
  request.filter = "PNG Pictures (*.png)|*.png|All Files (*.*)|*.*||";
  request.defaultExtension = "png";
  std::string chosen;
  if (!uikit::CurrentPrompts().ChooseFile(request, chosen)) return;
  // Read into a new object, so a file that cannot be used leaves the earlier picture and its path
  // as they were.
  auto picture = std::make_shared<kelvaro::dicomprint::sGrayPicture>();
  std::string why;
  if (!kelvaro::dicomprint::ReadPngPicture(chosen, *picture, why)) {
    uikit::MessageBox("The picture '" + chosen + "' cannot be sent: it " + why + ".", uikit::Icon::Exclamation,
                      uikit::Buttons::Ok);
    return;
  }
  m_Picture = std::move(picture);
  m_PicturePath = chosen;
  ShowPicture();
}

void CTestPrintSettingsDialog::OnBuiltInPicture() {
  m_Picture.reset();
  m_PicturePath.clear();
  ShowPicture();
  // ShowPicture has just disabled the button that was pressed, so the focus is moved to one that
  // can still be used.
  FocusControl(kelvaro::IDC_TEST_PRINT_CHOOSE);
}

// Starts from a copy of m_Request, so that what this window does not edit, such as the host, port
// and film size, passes through unchanged. A medium row outside the table keeps the request's own
// term, while a magnification row outside 1 to kMagnificationTermCount gives an empty term. Row 2,
// for example, sends kMagnificationTerms[1].
kelvaro::dicomprint::sTestPrintRequest CTestPrintSettingsDialog::Request() const {
  using namespace kelvaro::dicomprint;
  sTestPrintRequest request = m_Request;
  if (m_Medium >= 0 && m_Medium < kMediumTermCount) request.MediumType = kMediumTerms[m_Medium];
  request.Magnification =
      m_Magnification >= 1 && m_Magnification <= kMagnificationTermCount ? kMagnificationTerms[m_Magnification - 1] : "";
  request.CallingAETitle = m_CallingAETitle;
  request.Picture = m_Picture;
  request.PictureName = m_PicturePath;
  return request;
}

// Checks the very request that the caller will fetch with Request(). On a problem the window stays
// open with its entries, so OK is reported only for a request that TestPrintProblem accepts.
void CTestPrintSettingsDialog::OnOK() {
  if (!UpdateData(true)) return;
  const std::string problem = kelvaro::dicomprint::TestPrintProblem(Request());
  if (!problem.empty()) {
    uikit::MessageBox("The test print cannot be sent: " + problem + ".", uikit::Icon::Exclamation, uikit::Buttons::Ok);
    // Depends on the wording of TestPrintProblem: if "calling AE title" is rephrased there, the
    // focus no longer moves to the field.
    if (problem.find("calling AE title") != std::string::npos) FocusControl(kelvaro::IDC_TEST_PRINT_CALLING);
    return;
  }
  EndDialog(uikit::kIdOk);
}

// ---------------------------------------------------------------------------
// Progress

CTestPrintDialog::CTestPrintDialog(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_TEST_PRINT), parent) {}

bool CTestPrintDialog::OnInitDialog() {
  const bool result = Dialog::OnInitDialog();
  SetControlText(kelvaro::IDC_TEST_PRINT_TEXT, uikit::FromUtf8(m_Text));
  NameControl(*this, kelvaro::IDC_TEST_PRINT_PROGRESS, "Steps done");
  return result;
}

// Leaves the window open and only raises the flag; the run sees it when its callback returns, that
// is, at a step and not in the middle of one.
void CTestPrintDialog::OnCancel() { m_Cancelled = true; }

QWidget* CTestPrintDialog::CreateCustomControl(const uikit::ControlTemplate& c) {
  if (c.id != kelvaro::IDC_TEST_PRINT_PROGRESS) return nullptr;
  auto* bar = new QProgressBar(this);
  // A provisional range until ShowStep knows the number of steps. It is not 0 to 0, which Qt would
  // draw as a busy indicator.
  bar->setRange(0, 1);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// Called as a step begins. Number and count both come from the request, since the planned steps
// depend on it, so it must be the request that is being run.
void CTestPrintDialog::ShowStep(const sTestPrintRequest& request, eTestPrintStep step) {
  const int number = kelvaro::dicomprint::StepNumber(request, step);
  const int count = static_cast<int>(kelvaro::dicomprint::PlannedSteps(request).size());
  SetControlText(kelvaro::IDC_TEST_PRINT_STEP,
                 uikit::FromUtf8("Step " + std::to_string(number) + " of " + std::to_string(count) + ": " +
                                 kelvaro::dicomprint::StepName(step)));
  if (auto* bar = ControlAs<QProgressBar>(kelvaro::IDC_TEST_PRINT_PROGRESS)) {
    bar->setRange(0, count);
    // The bar counts finished steps, and the announced one is still under way: at step 3 of 6 it
    // stands at 2.
    bar->setValue(number - 1);
  }
}

// ---------------------------------------------------------------------------
// Result

CTestPrintResultDialog::CTestPrintResultDialog(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_TEST_PRINT_RESULT), parent) {}

bool CTestPrintResultDialog::OnInitDialog() {
  const bool result = Dialog::OnInitDialog();
  SetControlText(kelvaro::IDC_TEST_PRINT_SUMMARY, uikit::FromUtf8(m_Summary));
  SetControlText(kelvaro::IDC_TEST_PRINT_STEPS, uikit::FromUtf8(m_Steps));
  SetControlText(kelvaro::IDC_TEST_PRINT_NOTE, uikit::FromUtf8(m_Note));
  NameControl(*this, kelvaro::IDC_TEST_PRINT_STEPS, "Steps:");
  FocusControl(uikit::kIdOk);
  return result;
}

// ---------------------------------------------------------------------------
// The run

std::string ServerConfigPath(const CKelvaro& sheet) {
  // The loaded file is used only if its name is one the server takes for its configuration.
  // Otherwise, or with nothing loaded, the answer is config.cfg in the current directory.
  const std::string& loaded = sheet.ConfigFileName;
  return platform::FullPath(!loaded.empty() && IsServerConfigFileName(loaded) ? loaded : "config.cfg");
}

// Returns an empty string when the saved file matches the configuration shown. A missing file, one
// that cannot be read and one that differs each give their own note.
std::string SavedFileNote(const sConfiguration& shown, const std::string& path) {
  if (!platform::IsFileOrLink(path)) {
    return "Note: the configuration shown here is not saved as '" + path +
           "'. The server runs with the configuration it was started with; save it and restart the server to "
           "print with these settings.";
  }
  // Both as the writer puts them, so that a file written by hand compares by its settings.
  sConfiguration saved;
  std::string message;
  if (!saved.ReadConfigFile(path, message)) {
    return "Note: the saved file '" + path + "' could not be read to compare it with the configuration shown here (" +
           platform::Windows1252ToUtf8(message) + ").";
  }
  if (kelvaro::config::ConfigFileText(saved) == kelvaro::config::ConfigFileText(shown)) return std::string();
  return "Note: the configuration shown here differs from the saved file '" + path +
         "'. The server runs with the saved file; save the configuration and restart the server to print with "
         "these settings.";
}

// Returns the result of the run after the user has closed the result window. Cancel in the
// settings window returns a Cancelled outcome at once, with no connection tried and no further
// window.
sTestPrintResult RunDicomTestPrint(QWidget* parent, const sConfiguration& configuration, const sPrinter& printer,
                                   const std::string& serverConfig, int answerTimeoutMs) {
  CTestPrintSettingsDialog settings(parent);
  settings.m_Request = kelvaro::dicomprint::TestPrintRequestFor(configuration, printer);
  settings.m_Request.AnswerTimeoutMs = answerTimeoutMs;
  if (settings.DoModal() != uikit::kIdOk) {
    sTestPrintResult cancelled;
    cancelled.Outcome = kelvaro::dicomprint::eTestPrintOutcome::Cancelled;
    return cancelled;
  }
  // Taken once and kept constant: the run, the step numbers in the progress window and the final
  // summary all have to describe the same request.
  const sTestPrintRequest request = settings.Request();

  CTestPrintDialog progress(parent);
  progress.m_Text = "Sending a DICOM test print to '" + platform::Windows1252ToUtf8(request.CalledAETitle) +
                    "' on " + request.Host + ", port " + std::to_string(request.Port) + "...";
  progress.setWindowModality(Qt::ApplicationModal);
  progress.Create();
  // Gives the new window a chance to be painted before the run occupies this thread.
  QCoreApplication::processEvents();
  const sTestPrintResult result = kelvaro::dicomprint::RunTestPrint(request, [&](eTestPrintStep step) {
    progress.ShowStep(request, step);
    // Must come before the flag is read: a click on Cancel made during the previous step is still
    // waiting in the event queue, and is handled here in time to stop the run at this step.
    QCoreApplication::processEvents();
    return !progress.m_Cancelled;
  });
  progress.hide();

  CTestPrintResultDialog shown(parent);
  shown.m_Summary = kelvaro::dicomprint::TestPrintSummary(request, result);
  shown.m_Steps = Join(kelvaro::dicomprint::FormatTestPrintSteps(request, result));
  if (shown.m_Steps.empty()) shown.m_Steps = "No step was made.";
  // Added whatever the outcome was, as a print that succeeded may also have used settings other
  // than those on screen.
  shown.m_Note = SavedFileNote(configuration, serverConfig);
  shown.DoModal();
  return result;
}

// ---------------------------------------------------------------------------
// Gallery

namespace kelvaro {

// Registers a sample of each of the three windows under its template. The values are made up for
// display, and neither a server nor a picture file is needed.
void RegisterTestPrintGalleryFactories() {
  RegisterResources();
  uikit::Module& m = uikit::GetModule("kelvaro");
  m.AddFactory(IDD_TEST_PRINT_SETTINGS, [] {
    auto dialog = std::make_unique<CTestPrintSettingsDialog>();
    dialog->m_Request.CalledAETitle = "LASER1";
    dialog->m_Request.FilmSizeID = "14INX17IN";
    dialog->m_Request.MediumType = "BLUE FILM";
    // An empty picture is enough here: OnInitDialog only tests that there is one before it shows
    // PictureName, and the file is not opened.
    auto picture = std::make_shared<kelvaro::dicomprint::sGrayPicture>();
    dialog->m_Request.Picture = picture;
    dialog->m_Request.PictureName = "/home/morvida/calibration/target-14x17-300dpi.png";
    dialog->Create();
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  m.AddFactory(IDD_TEST_PRINT, [] {
    auto dialog = std::make_unique<CTestPrintDialog>();
    dialog->m_Text = "Sending a DICOM test print to 'LASER1' on 127.0.0.1, port 104...";
    dialog->Create();
    // Follows Create because it writes to the window's controls. A default request serves to
    // number the steps.
    dialog->ShowStep(sTestPrintRequest(), eTestPrintStep::FilmBoxCreate);
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  // A print refused at the film box, by a server whose file differs from the configuration shown.
  m.AddFactory(IDD_TEST_PRINT_RESULT, [] {
    using kelvaro::dicomprint::eStepState;
    using kelvaro::dicomprint::sTestPrintStep;
    sTestPrintRequest request;
    request.CalledAETitle = "LASER1";
    sTestPrintResult result;
    result.Outcome = kelvaro::dicomprint::eTestPrintOutcome::Refused;
    // FailedStep, Reason and the failed entry in Steps describe one failure, film box creation
    // with status 0x0106, and need to be changed together.
    result.FailedStep = eTestPrintStep::FilmBoxCreate;
    result.Reason = "status 0x0106 (Failure: InvalidAttributeValue)";
    auto step = [](eTestPrintStep s, eStepState state, int status, std::string detail) {
      sTestPrintStep t;
      t.Step = s;
      t.State = state;
      t.Status = status;
      // A status of -1 marks a step that has no DICOM status, such as the association, so it gets
      // no meaning. 0 is a real status and does get one.
      if (status >= 0) t.StatusMeaning = kelvaro::dicomprint::StatusMeaning(s, status);
      t.Detail = std::move(detail);
      return t;
    };
    result.Steps = {
        step(eTestPrintStep::Association, eStepState::Done, -1, "KELVARO to 'LASER1' on 127.0.0.1, port 104 accepted"),
        step(eTestPrintStep::PrinterGet, eStepState::Done, 0, "printer status NORMAL, status info NORMAL"),
        step(eTestPrintStep::SessionCreate, eStepState::Done, 0,
             "1 copy, priority MED, medium BLUE FILM, destination MAGAZINE, label 'Kelvaro test print'"),
        step(eTestPrintStep::FilmBoxCreate, eStepState::Failed, 0x0106,
             "format STANDARD\\1,1, film size ID '11INX14IN', PORTRAIT, magnification not sent, border density "
             "WHITE, empty image density WHITE, trim NO"),
        step(eTestPrintStep::SessionDelete, eStepState::Done, 0, "the film session"),
        step(eTestPrintStep::Release, eStepState::Done, -1, "the association was released"),
    };
    auto dialog = std::make_unique<CTestPrintResultDialog>();
    dialog->m_Summary = kelvaro::dicomprint::TestPrintSummary(request, result);
    dialog->m_Steps = Join(kelvaro::dicomprint::FormatTestPrintSteps(request, result));
    dialog->m_Note = "Note: the configuration shown here differs from the saved file '/srv/morvida/config.cfg'. "
                     "The server runs with the saved file; save the configuration and restart the server to print "
                     "with these settings.";
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace kelvaro

// The test print against the DICOM toolkit's own print service (dcmprscp), started by each test
// on a free port on 127.0.0.1 with a configuration the test writes (among them a film-only
// service); and against a port where nothing listens or where a listener never answers. What
// arrived is read back from the service's stored film box and image and from its log.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/scp.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro/dicomprint/test_print.h"
#include "tests/support/print_service.h"
#include "tests/support/png_file.h"

namespace {

using namespace kelvaro::dicomprint;
using Clock = std::chrono::steady_clock;

// A configuration as a site would have it: the STANDARD layout's defaults are what the film box
// carries.
sConfiguration SiteConfiguration(int port) {
  // The numbers are codes that the request turns into DICOM terms. The first test reads them back:
  // priority 2 as HIGH, medium 1 as BLUE FILM, destination 1 as PROCESSOR and orientation 1 as
  // LANDSCAPE. Changing one here changes the texts that test expects.
  sConfiguration c;
  c.Port = port;
  c.Priority = 2;
  c.MediumType = 1;
  c.Destination = 1;
  c.Layout.PageSize = "14INX17IN";
  c.Layout.Orientation = 1;
  c.Layout.BorderDensity = "BLACK";
  c.Layout.EmptyImageDensity = "20";
  c.Layout.Trim = true;
  return c;
}

sPrinter Laser(const std::string& title = "LASER1") {
  sPrinter p;
  p.PrinterAETitle = title;
  p.Description = "Radiology laser";
  p.PrinterAddress = "printhost";
  p.PrinterQueue = "lp";
  return p;
}

// Reduces a result to its states, so that one comparison checks both how each step ended and how
// many steps were recorded. A step that was skipped has no entry at all.
std::vector<eStepState> States(const sTestPrintResult& result) {
  std::vector<eStepState> states;
  for (const sTestPrintStep& s : result.Steps) states.push_back(s.State);
  return states;
}

// Uses the steady clock, so a change of the system time cannot upset the time limits. The cast
// cuts down to whole milliseconds.
int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// GoogleTest makes a new fixture object for each test, so a started service, with its stored
// images and its log, belongs to one test and ends with it. Tests that bring their own server, or
// need none, do not call StartService.
class TestPrint : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Several tests provoke refusals and timeouts on
  // purpose; at this level the toolkit logs fatal messages alone, which keeps those expected
  // errors out of the test output.
  static void SetUpTestSuite() { OFLog::configure(OFLogger::FATAL_LOG_LEVEL); }

  // Must run before a test touches the service or asks for its port. It returns void because
  // ASSERT_TRUE leaves the function with a plain return; the reason filled in by Start then
  // appears in the failure message.
  void StartService(const kvtest::sPrinterSetup& setup = kvtest::sPrinterSetup()) {
    service = std::make_unique<kvtest::PrintService>(setup);
    std::string why;
    ASSERT_TRUE(service->Start(why)) << why;
  }

  // Null until StartService has run. The fixture owns the service, so it is destroyed when the
  // test ends, also when an ASSERT ends the test early.
  std::unique_ptr<kvtest::PrintService> service;
};

TEST_F(TestPrint, ASessionIsPrintedWithTheConfiguredFilmBoxAndThePictureArrivesUnchanged) {
  StartService();
  sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(service->port()), Laser());
  EXPECT_EQ(request.Host, "127.0.0.1");
  EXPECT_EQ(request.CallingAETitle, "KELVARO");
  EXPECT_EQ(request.CalledAETitle, "LASER1");
  EXPECT_EQ(request.PrinterText, "LASER1 - Radiology laser");

  std::vector<eTestPrintStep> asked;
  const sTestPrintResult result = RunTestPrint(request, [&](eTestPrintStep step) {
    // The callback can be asked more than once for the same step, for example while an answer is
    // awaited, so repeats in a row are recorded as one. What is left can be compared with the
    // plan.
    if (asked.empty() || asked.back() != step) asked.push_back(step);
    return true;
  });
  ASSERT_EQ(result.Outcome, eTestPrintOutcome::Printed) << TestPrintSummary(request, result);
  EXPECT_FALSE(result.HasWarnings());
  const std::vector<eTestPrintStep> plan = PlannedSteps(request);
  ASSERT_EQ(plan.size(), 8u) << "no Presentation LUT: its two steps are not planned";
  // An ASSERT, because the loop below indexes the recorded steps by the position in the plan.
  ASSERT_EQ(result.Steps.size(), plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    SCOPED_TRACE(StepName(plan[i]));
    const sTestPrintStep& step = result.Steps[i];
    EXPECT_EQ(step.Step, plan[i]);
    EXPECT_EQ(step.State, eStepState::Done);
    // The first and the last step, association and release, are not DIMSE messages and so bring no
    // status: they keep -1 and an empty meaning. With eight steps, indexes 1 to 6 must have status
    // 0 and "Success".
    const bool dimse = i != 0 && i + 1 != plan.size();
    EXPECT_EQ(step.Status, dimse ? 0 : -1);
    EXPECT_EQ(step.StatusMeaning, dimse ? "Success" : "");
  }
  EXPECT_EQ(asked, plan) << "asked before every step";

  // What the service stored: one film box with the layout's settings, one image equal to the
  // picture, pixel for pixel.
  const std::vector<kvtest::sStoredFilmBox> boxes = service->FilmBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].FilmSizeID, "14INX17IN");
  EXPECT_EQ(boxes[0].FilmOrientation, "LANDSCAPE");
  EXPECT_EQ(boxes[0].BorderDensity, "BLACK");
  EXPECT_EQ(boxes[0].EmptyImageDensity, "20");
  EXPECT_EQ(boxes[0].Trim, "YES");
  EXPECT_EQ(boxes[0].ImageDisplayFormat, "STANDARD\\1,1");
  EXPECT_EQ(boxes[0].MagnificationType, "REPLICATE") << "none sent: the service's default";
  // (2000,0030) is the Medium Type and (2010,0060) below is the Magnification Type. Received gives
  // the values the service got for a tag, which separates what was sent from what the service
  // filled in itself: the stored box says REPLICATE although no magnification arrived.
  EXPECT_EQ(service->Received("(2000,0030)"), std::vector<std::string>{"BLUE FILM"}) << "the configuration's FILM";
  EXPECT_EQ(service->Received("(2010,0060)"), std::vector<std::string>{}) << "no magnification sent";
  EXPECT_EQ(service->AssociationEnds(), std::vector<std::string>{"Release"});
  const std::vector<kvtest::sStoredImage> images = service->Images();
  ASSERT_EQ(images.size(), 1u);
  // The time is burnt into the picture, so the expected picture is made again with the time kept
  // in the result. Taking the current time here could give a picture with another time line, and
  // the pixel comparison would fail.
  const sTestImage sent = TestPrintImage(request, result.ImageTime);
  EXPECT_EQ(images[0].Rows, sent.Rows);
  EXPECT_EQ(images[0].Columns, sent.Columns);
  EXPECT_EQ(images[0].BitsAllocated, 8);
  EXPECT_TRUE(images[0].Pixels == sent.Pixels) << "the stored image differs from the picture sent";

  // The step list as text: one line a step.
  const std::vector<std::string> lines = FormatTestPrintSteps(request, result);
  // An ASSERT, because the lines are picked by index below. When no step is skipped, index i holds
  // the line numbered i + 1, so lines[7] is step 8.
  ASSERT_EQ(lines.size(), plan.size());
  EXPECT_EQ(lines[0], "1. Association: done - KELVARO to 'LASER1' on 127.0.0.1, port " +
                          std::to_string(service->port()) + " accepted");
  EXPECT_EQ(lines[2],
            "3. N-CREATE Basic Film Session: done, status 0x0000 (Success) - 1 copy, priority HIGH, medium BLUE "
            "FILM, destination PROCESSOR, label 'Kelvaro test print'");
  EXPECT_EQ(lines[3],
            "4. N-CREATE Basic Film Box: done, status 0x0000 (Success) - format STANDARD\\1,1, film size ID "
            "'14INX17IN', LANDSCAPE, magnification not sent, border density BLACK, empty image density 20, trim "
            "YES");
  EXPECT_EQ(lines[7], "8. Release: done - the association was released");
  EXPECT_EQ(TestPrintSummary(request, result),
            "The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(service->port()) +
                " was printed.");
}

// The print service of the toolkit (dcmprscp) answers under any called AE title; the server
// refuses a title it has no printer for. This is the toolkit's service class, offering the print
// management classes, with that check.
class CheckingPrintService : public DcmSCP {
 public:
  // Everything the server needs, from port and title to the presentation contexts, is set before
  // the thread starts to listen. The constructor returns after waiting for the port to listen, so
  // a test can connect at once.
  explicit CheckingPrintService(const std::string& aeTitle) : aeTitle_(aeTitle) {
    port_ = kvtest::FreeLoopbackPort();
    setPort(static_cast<Uint16>(port_));
    setAETitle(aeTitle.c_str());
    // Non-blocking with a timeout of one second: without a client, listen() wakes about once a
    // second and asks stopAfterConnectionTimeout. With a blocking wait the destructor could wait
    // forever for the thread.
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    // The grayscale print management meta class is the one class offered. The test about the
    // missing Presentation LUT class depends on this, so adding that class here would take away
    // its refusal.
    addPresentationContext(UID_BasicGrayscalePrintManagementMetaSOPClass, syntaxes);
    thread_ = std::thread([this] { listen(); });
    EXPECT_TRUE(kvtest::AwaitListening(port_));
  }
  // The flag must be set before the join, or the thread would have no reason to leave listen().
  // The join must come before the members go, because the callbacks on that thread read them; with
  // no client connected it can take about a second.
  ~CheckingPrintService() override {
    stop_ = true;
    thread_.join();
  }
  int port() const { return port_; }

 protected:
  // Returning false makes the toolkit reject the association with "called AE title not
  // recognized", the reason the next test expects.
  OFBool checkCalledAETitleAccepted(const OFString& calledAE) override { return calledAE == aeTitle_.c_str(); }
  OFBool stopAfterConnectionTimeout() override { return stop_; }
  // False as long as the object lives, so the server takes further associations after the first
  // one; true once the destructor has set the flag.
  OFBool stopAfterCurrentAssociation() override { return stop_; }
  // Runs on the listening thread while the test reads the counter from its own, hence the atomic.
  // An abort does not come through here, so the count tells a release from an abort.
  void notifyReleaseRequest() override { ++releases; }

 public:
  std::atomic<int> releases{0};

 private:
  std::string aeTitle_;
  int port_ = 0;
  // Written by the destructor on the test's thread and read by the callbacks on the listening
  // thread.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(TestPrint, AnUnknownCalledAETitleIsRefusedAtTheAssociation) {
  CheckingPrintService checking("LASER1");
  const sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(checking.port()), Laser("NOSUCH"));
  const sTestPrintResult result = RunTestPrint(request);
  // A rejection is an answer, so the outcome is Refused and not NoAnswer, which is kept for a
  // server that cannot be reached or stays silent.
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::Refused);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::Association);
  EXPECT_EQ(result.Reason, "the association was rejected: called AE title not recognized (permanent)");
  // The failed association is the only entry: without an association there is no session to delete
  // and nothing to release.
  EXPECT_EQ(States(result), std::vector<eStepState>{eStepState::Failed});
  EXPECT_EQ(TestPrintSummary(request, result),
            "The DICOM test print to 'NOSUCH' on 127.0.0.1, port " + std::to_string(checking.port()) +
                " was refused at step 1, Association: the association was rejected: called AE title not "
                "recognized (permanent).");
}

// A refused step: its status and meaning are shown, and what the session created is deleted and
// the association released, as the toolkit's own print client does; the service logs a release.
TEST_F(TestPrint, ARefusedStepIsShownAndEndsWithADeleteAndARelease) {
  StartService();
  sConfiguration configuration = SiteConfiguration(service->port());
  // This film size is not one the started service takes. The session is created before it is sent,
  // so the refusal comes at the film box, with a session already there to clean up.
  configuration.Layout.PageSize = "11INX14IN";
  const sTestPrintRequest request = TestPrintRequestFor(configuration, Laser());
  const sTestPrintResult result = RunTestPrint(request);
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::Refused) << TestPrintSummary(request, result);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::FilmBoxCreate);
  // Six entries instead of the planned eight: association, printer query and session are done, the
  // film box fails, the image box and the print are skipped, and the delete and the release still
  // run.
  EXPECT_EQ(States(result), (std::vector<eStepState>{eStepState::Done, eStepState::Done, eStepState::Done,
                                                     eStepState::Failed, eStepState::Done, eStepState::Done}));
  ASSERT_EQ(result.Steps.size(), 6u);
  const sTestPrintStep& refused = result.Steps[3];
  EXPECT_EQ(refused.Status, 0x0106);
  EXPECT_EQ(refused.StatusMeaning, DU_ncreateStatusString(0x0106)) << "the toolkit's meaning of the code";
  EXPECT_EQ(result.Reason, "status 0x0106 (Failure: InvalidAttributeValue)");
  EXPECT_EQ(result.Steps[4].Step, eTestPrintStep::SessionDelete);
  EXPECT_EQ(result.Steps[5].Step, eTestPrintStep::Release);
  const std::vector<std::string> lines = FormatTestPrintSteps(request, result);
  EXPECT_NE(lines[3].find("film size ID '11INX14IN'"), std::string::npos) << "the step shows what was sent";
  // A line keeps the number its step has in the plan, not its place in the list. Steps 5 and 6
  // were skipped, so the entry at index 4 is shown as step 7. Here rfind with position 0 tests for
  // a prefix.
  EXPECT_EQ(lines[4].rfind("7. N-DELETE Basic Film Session: done", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5], "8. Release: done - the association was released");
  EXPECT_TRUE(service->Images().empty());
  EXPECT_EQ(service->AssociationEnds(), std::vector<std::string>{"Release"}) << service->Log();
}

// Cancelled between steps: nothing is printed, the association is aborted, and the service goes
// on serving the next one.
TEST_F(TestPrint, ACancelBetweenStepsStopsBeforeThePrint) {
  StartService();
  const sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(service->port()), Laser());
  const sTestPrintResult cancelled =
      RunTestPrint(request, [](eTestPrintStep step) { return step != eTestPrintStep::ImageBoxSet; });
  EXPECT_EQ(cancelled.Outcome, eTestPrintOutcome::Cancelled);
  EXPECT_EQ(cancelled.FailedStep, eTestPrintStep::ImageBoxSet);
  EXPECT_EQ(States(cancelled), (std::vector<eStepState>{eStepState::Done, eStepState::Done, eStepState::Done,
                                                        eStepState::Done, eStepState::Cancelled}));
  EXPECT_NE(TestPrintSummary(request, cancelled).find("was cancelled at step 5, N-SET Basic Grayscale Image Box."),
            std::string::npos);
  EXPECT_TRUE(service->Images().empty());

  // The second run goes to the same service without a callback, so nothing can cancel it. It shows
  // that the aborted association left the service able to print.
  EXPECT_EQ(RunTestPrint(request).Outcome, eTestPrintOutcome::Printed);
  EXPECT_EQ(service->Images().size(), 1u);
  EXPECT_EQ(service->AssociationEnds(), (std::vector<std::string>{"Aborted", "Release"})) << "only a cancel aborts";
}

TEST_F(TestPrint, NothingListeningIsNoAnswerAtOnce) {
  // The port is free and no service is started on it, so the connection is refused by the system
  // at once. The outcome is NoAnswer all the same, and the reason tells this case from a timeout.
  sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(kvtest::FreeLoopbackPort()), Laser());
  request.AnswerTimeoutMs = 1000;
  const auto start = Clock::now();
  const sTestPrintResult result = RunTestPrint(request);
  // The limit lies well above the timeout of one second, to leave room for a slow machine.
  EXPECT_LT(MsSince(start), 3000);
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::NoAnswer);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::Association);
  EXPECT_EQ(result.Reason, "no connection (nothing listens: the connection was refused)");
  EXPECT_EQ(States(result), std::vector<eStepState>{eStepState::NoAnswer});
}

// A port where something accepts connections and never answers: the wait for the association's
// answer ends with the timeout, or earlier with a cancel.
TEST_F(TestPrint, AServerThatNeverAnswersIsNoAnswerAfterTheTimeoutAndACancelEndsTheWait) {
  kvtest::SilentListener listener;
  ASSERT_GT(listener.port(), 0);
  sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(listener.port()), Laser());
  request.AnswerTimeoutMs = 600;
  auto start = Clock::now();
  const sTestPrintResult silent = RunTestPrint(request);
  const int took = MsSince(start);
  EXPECT_EQ(silent.Outcome, eTestPrintOutcome::NoAnswer);
  EXPECT_EQ(silent.FailedStep, eTestPrintStep::Association);
  // The timeout of 600 milliseconds is shown in seconds, as 0.6.
  EXPECT_EQ(silent.Reason, "no answer within 0.6 seconds");
  EXPECT_EQ(TestPrintSummary(request, silent),
            "The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(listener.port()) +
                " got no answer at step 1, Association: no answer within 0.6 seconds.");
  // The lower limit shows that the whole timeout was waited for, so the run did not give up early
  // for some other reason; the upper one shows that the wait ends soon after it.
  EXPECT_GE(took, 600);
  EXPECT_LT(took, 3000);

  // With a long timeout, a cancel while waiting ends it.
  request.AnswerTimeoutMs = 30000;
  start = Clock::now();
  // The callback reads start by reference, so start has to be set again just before this call. It
  // says true for the first 300 ms and false afterwards. Asked just once, before the step, it
  // would say true and the run would wait the full 30 seconds; ending within 3 seconds shows that
  // it is asked during the wait too.
  const sTestPrintResult cancelled = RunTestPrint(request, [&](eTestPrintStep) { return MsSince(start) < 300; });
  EXPECT_EQ(cancelled.Outcome, eTestPrintOutcome::Cancelled);
  EXPECT_EQ(cancelled.FailedStep, eTestPrintStep::Association);
  EXPECT_LT(MsSince(start), 3000);
}

// The toolkit's texts, completed by the print service's own meanings where the toolkit has none
// or only a general one.
TEST(StatusMeaning, ToolkitTextsAndThePrintServicesOwnCodes) {
  // The meaning is looked up by step and status together, so each row names both. The last row is
  // a code without a known meaning: it falls back to the toolkit's general text, which contains
  // the code in hexadecimal.
  const struct {
    eTestPrintStep step;
    int status;
    const char* meaning;
  } cases[] = {
      {eTestPrintStep::PrinterGet, 0x0000, "Success"},
      {eTestPrintStep::FilmBoxCreate, 0x0106, "Failure: InvalidAttributeValue"},
      {eTestPrintStep::SessionCreate, 0x0116, "Warning: AttributeValueOutOfRange"},
      {eTestPrintStep::ImageBoxSet, 0xB604, "Warning: image demagnified to fit the image box"},
      {eTestPrintStep::Print, 0xB603, "Warning: the film box has no image box"},
      {eTestPrintStep::Print, 0xC602, "Failed: UnableToProcess (print queue full)"},
      {eTestPrintStep::ImageBoxSet, 0xC603, "Failed: UnableToProcess (image larger than the image box)"},
      {eTestPrintStep::SessionCreate, 0x0001, "Warning: requested optional attributes not supported"},
      {eTestPrintStep::SessionDelete, 0xA123, "Unknown Status: 0xa123"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusMeaning(c.step, c.status), c.meaning) << StepName(c.step) << " " << c.status;
  }
}

// Each case starts from a request that is otherwise in order and spoils one setting, so the reason
// has to name that setting. NotStarted with an empty step list shows that the check comes before
// the association.
TEST_F(TestPrint, SettingsThatCannotMakeAPrintAreNotSent) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(sTestPrintRequest&);
    const char* reason;
  };
  const Case cases[] = {
      {"port 0", [](sTestPrintRequest& r) { r.Port = 0; }, "the port 0 is not a TCP port number (1 to 65535)"},
      {"port 65536", [](sTestPrintRequest& r) { r.Port = 65536; },
       "the port 65536 is not a TCP port number (1 to 65535)"},
      {"no AE title", [](sTestPrintRequest& r) { r.CalledAETitle.clear(); }, "the printer has no AE title"},
      {"AE title too long", [](sTestPrintRequest& r) { r.CalledAETitle = "ABCDEFGHIJKLMNOPQ"; },
       "the AE title 'ABCDEFGHIJKLMNOPQ' is longer than 16 characters"},
      {"no page size", [](sTestPrintRequest& r) { r.FilmSizeID.clear(); },
       "the STANDARD layout has no default page size"},
      {"priority", [](sTestPrintRequest& r) { r.Priority = 3; }, "the priority 3 is unknown"},
      {"orientation", [](sTestPrintRequest& r) { r.Orientation = -1; }, "the orientation -1 is unknown"},
      {"calling AE title", [](sTestPrintRequest& r) { r.CallingAETitle = "A\\B"; },
       "the calling AE title 'A\\B' contains a backslash, which DICOM does not allow in AE titles"},
      {"medium", [](sTestPrintRequest& r) { r.MediumType = "FILM"; },
       "the medium type 'FILM' is none of DICOM's (PAPER, CLEAR FILM, BLUE FILM, MAMMO CLEAR FILM, MAMMO BLUE "
       "FILM)"},
      {"magnification", [](sTestPrintRequest& r) { r.Magnification = "bilinear"; },
       "the magnification 'bilinear' is none of DICOM's (REPLICATE, BILINEAR, CUBIC, NONE)"},
      {"bits", [](sTestPrintRequest& r) { r.Bits = 16; }, "a picture has 8 or 12 bits a pixel, not 16"},
      {"illumination", [](sTestPrintRequest& r) { r.Illumination = 70000; },
       "the illumination 70000 is outside 0 to 65535 cd/m2"},
      {"picture larger than the film",
       [](sTestPrintRequest& r) {
         auto picture = std::make_shared<sGrayPicture>();
         picture->Columns = 8401;  // 14 inches at 600 dpi: 8400
         // Just the width is too large, by one pixel; 100 rows fit easily. The pixel vector has
         // exactly columns times rows entries, so the size on film is the one thing wrong with
         // this picture.
         picture->Rows = 100;
         picture->Pixels.assign(8401 * 100, 0);
         r.Picture = picture;
         r.PictureName = "wide.png";
       },
       "the picture 'wide.png' (8401 x 100 pixels) is too large for the film '14INX17IN', which holds at most "
       "8400 x 10200 pixels at 600 dpi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No server is needed on port 104, because a request that fails the check makes no connection.
    sConfiguration configuration = SiteConfiguration(104);
    // The picture case relies on this orientation, which puts the 14-inch side across: 14 x 600
    // gives the 8400 columns and 17 x 600 the 10200 rows in its expected text.
    configuration.Layout.Orientation = 0;
    sTestPrintRequest request = TestPrintRequestFor(configuration, Laser());
    c.change(request);
    const sTestPrintResult result = RunTestPrint(request);
    EXPECT_EQ(result.Outcome, eTestPrintOutcome::NotStarted);
    EXPECT_EQ(result.Reason, c.reason);
    EXPECT_TRUE(result.Steps.empty());
  }
}

// A film-only service (clear and blue film, REPLICATE and NONE, two film sizes): the
// configuration's FILM prints as BLUE FILM; every medium and magnification it offers arrives as
// chosen, and no magnification leaves the service's own default; one it does not offer is refused
// at its step, and the session still ends with a release.
TEST_F(TestPrint, OnAFilmOnlyServiceEveryChosenMediumAndMagnificationArrivesAsSent) {
  StartService(kvtest::FilmOnlySetup());
  const sTestPrintRequest configured = TestPrintRequestFor(SiteConfiguration(service->port()), Laser());
  EXPECT_EQ(configured.MediumType, "BLUE FILM");
  EXPECT_EQ(configured.Magnification, "") << "none unless chosen";

  // Association stands for "not refused" here, as no row expects a refusal at that step. The
  // medium travels with the session and the magnification with the film box, which is why the two
  // are refused at different steps.
  const struct {
    const char* medium;
    const char* magnification;
    eTestPrintStep refusedAt;  // Association: printed
  } cases[] = {
      {"BLUE FILM", "", eTestPrintStep::Association},
      {"CLEAR FILM", "REPLICATE", eTestPrintStep::Association},
      {"BLUE FILM", "NONE", eTestPrintStep::Association},
      {"CLEAR FILM", "NONE", eTestPrintStep::Association},
      {"PAPER", "", eTestPrintStep::SessionCreate},
      {"MAMMO BLUE FILM", "", eTestPrintStep::SessionCreate},
      {"BLUE FILM", "BILINEAR", eTestPrintStep::FilmBoxCreate},
      {"BLUE FILM", "CUBIC", eTestPrintStep::FilmBoxCreate},
  };
  // What the service should have received and stored is collected run by run and compared after
  // the loop, because one service takes all the runs and its log and film boxes add up.
  std::vector<std::string> media, sentMagnifications, storedMagnifications;
  std::size_t ends = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.medium) + " / " + c.magnification);
    sTestPrintRequest request = configured;
    request.MediumType = c.medium;
    request.Magnification = c.magnification;
    const sTestPrintResult result = RunTestPrint(request);
    const bool prints = c.refusedAt == eTestPrintStep::Association;
    EXPECT_EQ(result.Outcome, prints ? eTestPrintOutcome::Printed : eTestPrintOutcome::Refused)
        << TestPrintSummary(request, result);
    if (!prints) {
      EXPECT_EQ(result.FailedStep, c.refusedAt);
      EXPECT_EQ(result.Reason, "status 0x0106 (Failure: InvalidAttributeValue)");
    }
    ASSERT_FALSE(result.Steps.empty());
    EXPECT_EQ(result.Steps.back().Step, eTestPrintStep::Release);
    EXPECT_EQ(result.Steps.back().State, eStepState::Done);
    // Added for refused runs too: the service logs the medium it receives before it turns the
    // session down.
    media.push_back(c.medium);
    // A magnification arrives when the run gets as far as the film box and one was chosen, even if
    // it is refused there. The table gives REPLICATE, NONE, NONE, BILINEAR, CUBIC, in this order.
    if (c.refusedAt != eTestPrintStep::SessionCreate && *c.magnification) sentMagnifications.push_back(c.magnification);
    // Just the runs that print leave a film box behind, and an empty choice is stored as the
    // service's default. The table gives REPLICATE, REPLICATE, NONE, NONE.
    if (prints) storedMagnifications.push_back(*c.magnification ? c.magnification : "REPLICATE");
    ++ends;
    // The service's list covers all runs so far, so after the third run three releases are
    // expected. A single abort would break the comparison from that run on.
    EXPECT_EQ(service->AssociationEnds(), std::vector<std::string>(ends, "Release")) << "a release, never an abort";
  }
  EXPECT_EQ(service->Received("(2000,0030)"), media) << "every medium arrived as sent";
  EXPECT_EQ(service->Received("(2010,0060)"), sentMagnifications) << "magnifications only where chosen";
  std::vector<std::string> stored;
  for (const kvtest::sStoredFilmBox& box : service->FilmBoxes()) stored.push_back(box.MagnificationType);
  // Both lists are sorted, so the test does not depend on the order in which the stored film boxes
  // are read back.
  std::sort(stored.begin(), stored.end());
  std::sort(storedMagnifications.begin(), storedMagnifications.end());
  EXPECT_EQ(stored, storedMagnifications);
}

// Consistent presentation: the Presentation LUT, illumination and reflected ambient light arrive
// in the film box, 12 bits a pixel in the image box; the LUT is deleted with the session.
TEST_F(TestPrint, APresentationLutWithItsLightsAndTwelveBitPixelsArrive) {
  StartService();
  sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(service->port()), Laser());
  request.PresentationLut = true;
  request.Illumination = 2000;
  request.ReflectedAmbientLight = 10;
  request.Bits = 12;
  request.CallingAETitle = "WARD5";
  const sTestPrintResult result = RunTestPrint(request);
  ASSERT_EQ(result.Outcome, eTestPrintOutcome::Printed) << TestPrintSummary(request, result);
  std::vector<eTestPrintStep> made;
  for (const sTestPrintStep& step : result.Steps) made.push_back(step.Step);
  EXPECT_EQ(made, PlannedSteps(request));
  // The eight usual steps plus creating and deleting the Presentation LUT.
  EXPECT_EQ(made.size(), 10u);
  const std::vector<std::string> lines = FormatTestPrintSteps(request, result);
  EXPECT_EQ(lines[0].rfind("1. Association: done - WARD5 to 'LASER1'", 0), 0u) << lines[0];
  EXPECT_EQ(lines[3], "4. N-CREATE Presentation LUT: done, status 0x0000 (Success) - shape IDENTITY");
  EXPECT_NE(lines[4].find("illumination 2000 cd/m2, reflected ambient light 10 cd/m2, Presentation LUT IDENTITY"),
            std::string::npos)
      << lines[4];
  EXPECT_EQ(lines[8].rfind("9. N-DELETE Presentation LUT: done", 0), 0u) << lines[8];

  const std::vector<kvtest::sStoredFilmBox> boxes = service->FilmBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Illumination, "2000");
  EXPECT_EQ(boxes[0].ReflectedAmbientLight, "10");
  EXPECT_EQ(boxes[0].PresentationLutShape, "IDENTITY");
  const std::vector<kvtest::sStoredImage> images = service->Images();
  ASSERT_EQ(images.size(), 1u);
  // Twelve bits are stored in words of sixteen, so the comparison below uses Words and not Pixels.
  EXPECT_EQ(images[0].BitsAllocated, 16);
  EXPECT_EQ(images[0].BitsStored, 12);
  // The built-in picture has 8-bit levels, so the expected words are the same picture scaled to 12
  // bits, again made with the time kept in the result.
  const std::vector<std::uint16_t> sent = ScaledPixels(PictureOf(TestPrintImage(request, result.ImageTime)), 12);
  EXPECT_TRUE(images[0].Words == sent) << "the stored 12-bit image differs from the picture sent";
  // White has to stay full white: 255 becomes 4095. Shifting by four bits would give 255 x 16 =
  // 4080 and fail here.
  EXPECT_EQ(*std::max_element(sent.begin(), sent.end()), 4095);
}

// The lights alone, without a Presentation LUT asked for: the toolkit's service matches the image
// box against the film box's Presentation LUT and refuses an image whose film box names none, so
// the lights come with an IDENTITY LUT, for 8 and for 12 bits a pixel.
TEST_F(TestPrint, TheLightsAloneComeWithAnIdentityLutAndArePrinted) {
  StartService();
  for (const int bits : {8, 12}) {
    SCOPED_TRACE(bits);
    sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(service->port()), Laser());
    request.Illumination = 1800;
    // The 12-bit run carries both lights; with -1 the 8-bit run rests on the illumination alone.
    request.ReflectedAmbientLight = bits == 8 ? -1 : 5;
    request.Bits = bits;
    const sTestPrintResult result = RunTestPrint(request);
    ASSERT_EQ(result.Outcome, eTestPrintOutcome::Printed) << TestPrintSummary(request, result);
    std::vector<eTestPrintStep> made;
    for (const sTestPrintStep& step : result.Steps) made.push_back(step.Step);
    EXPECT_EQ(made, PlannedSteps(request));
    // The request never sets PresentationLut, yet both LUT steps are planned because of the
    // illumination. Creating it as step 4 moves the film box to 5, and deleting it as step 9 falls
    // between the session delete and the release, step 10.
    EXPECT_EQ(StepNumber(request, eTestPrintStep::LutCreate), 4);
    EXPECT_EQ(StepNumber(request, eTestPrintStep::LutDelete), 9);
  }
  const std::vector<kvtest::sStoredFilmBox> boxes = service->FilmBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const kvtest::sStoredFilmBox& box : boxes) {
    EXPECT_EQ(box.Illumination, "1800");
    EXPECT_EQ(box.PresentationLutShape, "IDENTITY");
  }
  EXPECT_EQ(service->AssociationEnds(), (std::vector<std::string>{"Release", "Release"}));
}

// A service without the Presentation LUT SOP Class cannot take what consistent presentation
// sends: refused at the association, which is released.
TEST_F(TestPrint, WithoutThePresentationLutClassItsAttributesAreRefusedAtTheAssociation) {
  CheckingPrintService basic("LASER1");
  sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(basic.port()), Laser());
  // The illumination alone is enough to need the class; PresentationLut is left as it was.
  request.Illumination = 2000;
  const sTestPrintResult result = RunTestPrint(request);
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::Refused);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::Association);
  EXPECT_EQ(result.Reason,
            "the server does not accept the Presentation LUT SOP Class, which the Presentation LUT, the "
            "illumination and the reflected ambient light need");
  // The association itself was accepted and then found to lack the class, so the first step fails
  // and the release still follows. A rejected association, in contrast, leaves one entry.
  EXPECT_EQ(States(result), (std::vector<eStepState>{eStepState::Failed, eStepState::Done}));
  EXPECT_EQ(basic.releases, 1) << "released, not aborted";
}

// The engineer's own picture instead of the built-in one: an 8-bit picture arrives pixel for
// pixel, a 16-bit one as 12 bits, scaled.
TEST_F(TestPrint, APictureOfTheEngineersOwnArrivesAsSent) {
  StartService();
  const sTestPrintRequest base = TestPrintRequestFor(SiteConfiguration(service->port()), Laser());
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    auto picture = std::make_shared<sGrayPicture>();
    picture->Columns = 300;
    picture->Rows = 200;
    picture->Depth = depth;
    for (int y = 0; y < picture->Rows; ++y) {
      for (int x = 0; x < picture->Columns; ++x) {
        // Filled row by row. For x = 299 and y = 199 the sum is 2093 + 597 = 2690: at depth 8 that
        // gives 2690 % 256 = 130, at depth 16 it gives 567590 % 65536 = 43302. The factor 211
        // spreads the values over the 16-bit range, and different steps for x and y make a shifted
        // or turned picture show up.
        picture->Pixels.push_back(static_cast<std::uint16_t>(((x * 7 + y * 3) * (depth == 8 ? 1 : 211)) % (1 << depth)));
      }
    }
    sTestPrintRequest request = base;
    request.Picture = picture;
    request.PictureName = "target.png";
    // The service keeps the images of the earlier round, so the count before the run is needed to
    // see that exactly one was added.
    const std::size_t before = service->Images().size();
    const sTestPrintResult result = RunTestPrint(request);
    ASSERT_EQ(result.Outcome, eTestPrintOutcome::Printed) << TestPrintSummary(request, result);
    EXPECT_NE(FormatTestPrintSteps(request, result)[4].find(
                  "300 x 200 pixels, " + std::string(depth == 8 ? "8" : "12") + " bits, MONOCHROME2, picture 'target.png'"),
              std::string::npos);
    const std::vector<kvtest::sStoredImage> images = service->Images();
    ASSERT_EQ(images.size(), before + 1);
    // The newest is the one not seen before.
    const kvtest::sStoredImage* stored = nullptr;
    for (const kvtest::sStoredImage& image : images) {
      // The rounds differ in bits stored, 8 and then 12, so this finds the new image without
      // relying on the order of the list. The pointer goes into the images vector and is valid as
      // long as that vector lives.
      if (image.BitsStored == (depth == 8 ? 8 : 12)) stored = &image;
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Columns, 300);
    EXPECT_EQ(stored->Rows, 200);
    if (depth == 8) {
      // The form with four iterators compares the lengths as well, and it allows the two vectors
      // to have different element types.
      EXPECT_TRUE(std::equal(stored->Pixels.begin(), stored->Pixels.end(), picture->Pixels.begin(), picture->Pixels.end()));
    } else {
      EXPECT_TRUE(stored->Words == ScaledPixels(*picture, 12));
    }
  }
}

}  // namespace

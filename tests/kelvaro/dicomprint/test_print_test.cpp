// The test print against the DICOM toolkit's own print service (dcmprscp), started by each test
// on a free port on 127.0.0.1 with a configuration the test writes; and against a port where
// nothing listens or where a listener never answers.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/scp.h>
#include <dcmtk/oflog/oflog.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro/dicomprint/test_print.h"
#include "tests/support/print_service.h"

namespace {

using namespace kelvaro::dicomprint;
using Clock = std::chrono::steady_clock;

// A configuration as a site would have it: the STANDARD layout's defaults are what the film box
// carries.
sConfiguration SiteConfiguration(int port) {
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

std::vector<eStepState> States(const sTestPrintResult& result) {
  std::vector<eStepState> states;
  for (const sTestPrintStep& s : result.Steps) states.push_back(s.State);
  return states;
}

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class TestPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { OFLog::configure(OFLogger::FATAL_LOG_LEVEL); }

  void StartService(const kvtest::sPrinterSetup& setup = kvtest::sPrinterSetup()) {
    service = std::make_unique<kvtest::PrintService>(setup);
    std::string why;
    ASSERT_TRUE(service->Start(why)) << why;
  }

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
    if (asked.empty() || asked.back() != step) asked.push_back(step);
    return true;
  });
  ASSERT_EQ(result.Outcome, eTestPrintOutcome::Printed) << TestPrintSummary(request, result);
  EXPECT_FALSE(result.HasWarnings());
  ASSERT_EQ(result.Steps.size(), static_cast<std::size_t>(kTestPrintStepCount));
  for (int i = 0; i < kTestPrintStepCount; ++i) {
    SCOPED_TRACE(StepName(static_cast<eTestPrintStep>(i)));
    const sTestPrintStep& step = result.Steps[i];
    EXPECT_EQ(step.Step, static_cast<eTestPrintStep>(i));
    EXPECT_EQ(step.State, eStepState::Done);
    const bool dimse = i != 0 && i != kTestPrintStepCount - 1;
    EXPECT_EQ(step.Status, dimse ? 0 : -1);
    EXPECT_EQ(step.StatusMeaning, dimse ? "Success" : "");
  }
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(kTestPrintStepCount)) << "asked before every step";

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
  const std::vector<kvtest::sStoredImage> images = service->Images();
  ASSERT_EQ(images.size(), 1u);
  const sTestImage sent = TestPrintImage(request, result.ImageTime);
  EXPECT_EQ(images[0].Rows, sent.Rows);
  EXPECT_EQ(images[0].Columns, sent.Columns);
  EXPECT_EQ(images[0].BitsAllocated, 8);
  EXPECT_TRUE(images[0].Pixels == sent.Pixels) << "the stored image differs from the picture sent";

  // The step list as text: one line a step.
  const std::vector<std::string> lines = FormatTestPrintSteps(result);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTestPrintStepCount));
  EXPECT_EQ(lines[0], "1. Association: done - KELVARO to 'LASER1' on 127.0.0.1, port " +
                          std::to_string(service->port()) + " accepted");
  EXPECT_EQ(lines[2],
            "3. N-CREATE Basic Film Session: done, status 0x0000 (Success) - 1 copy, priority HIGH, medium FILM, "
            "destination PROCESSOR, label 'Kelvaro test print'");
  EXPECT_EQ(lines[3],
            "4. N-CREATE Basic Film Box: done, status 0x0000 (Success) - format STANDARD\\1,1, film size ID "
            "'14INX17IN', LANDSCAPE, magnification BILINEAR, border density BLACK, empty image density 20, trim YES");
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
  explicit CheckingPrintService(const std::string& aeTitle) : aeTitle_(aeTitle) {
    port_ = kvtest::FreeLoopbackPort();
    setPort(static_cast<Uint16>(port_));
    setAETitle(aeTitle.c_str());
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    addPresentationContext(UID_BasicGrayscalePrintManagementMetaSOPClass, syntaxes);
    thread_ = std::thread([this] { listen(); });
    EXPECT_TRUE(kvtest::AwaitListening(port_));
  }
  ~CheckingPrintService() override {
    stop_ = true;
    thread_.join();
  }
  int port() const { return port_; }

 protected:
  OFBool checkCalledAETitleAccepted(const OFString& calledAE) override { return calledAE == aeTitle_.c_str(); }
  OFBool stopAfterConnectionTimeout() override { return stop_; }
  OFBool stopAfterCurrentAssociation() override { return stop_; }

 private:
  std::string aeTitle_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(TestPrint, AnUnknownCalledAETitleIsRefusedAtTheAssociation) {
  CheckingPrintService checking("LASER1");
  const sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(checking.port()), Laser("NOSUCH"));
  const sTestPrintResult result = RunTestPrint(request);
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::Refused);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::Association);
  EXPECT_EQ(result.Reason, "the association was rejected: called AE title not recognized (permanent)");
  EXPECT_EQ(States(result), std::vector<eStepState>{eStepState::Failed});
  EXPECT_EQ(TestPrintSummary(request, result),
            "The DICOM test print to 'NOSUCH' on 127.0.0.1, port " + std::to_string(checking.port()) +
                " was refused at step 1, Association: the association was rejected: called AE title not "
                "recognized (permanent).");
}

TEST_F(TestPrint, AFilmSizeTheServiceDoesNotSupportIsRefusedAtTheFilmBoxWithStatusAndMeaning) {
  StartService();
  sConfiguration configuration = SiteConfiguration(service->port());
  configuration.Layout.PageSize = "11INX14IN";
  const sTestPrintRequest request = TestPrintRequestFor(configuration, Laser());
  const sTestPrintResult result = RunTestPrint(request);
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::Refused) << TestPrintSummary(request, result);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::FilmBoxCreate);
  EXPECT_EQ(States(result), (std::vector<eStepState>{eStepState::Done, eStepState::Done, eStepState::Done,
                                                     eStepState::Failed}));
  ASSERT_EQ(result.Steps.size(), 4u);
  const sTestPrintStep& refused = result.Steps[3];
  EXPECT_EQ(refused.Status, 0x0106);
  EXPECT_EQ(refused.StatusMeaning, DU_ncreateStatusString(0x0106)) << "the toolkit's meaning of the code";
  EXPECT_EQ(result.Reason, "status 0x0106 (Failure: InvalidAttributeValue)");
  EXPECT_NE(FormatTestPrintSteps(result)[3].find("film size ID '11INX14IN'"), std::string::npos)
      << "the step shows what was sent";
  EXPECT_TRUE(service->Images().empty());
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

  EXPECT_EQ(RunTestPrint(request).Outcome, eTestPrintOutcome::Printed);
  EXPECT_EQ(service->Images().size(), 1u);
}

TEST_F(TestPrint, NothingListeningIsNoAnswerAtOnce) {
  sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(kvtest::FreeLoopbackPort()), Laser());
  request.AnswerTimeoutMs = 1000;
  const auto start = Clock::now();
  const sTestPrintResult result = RunTestPrint(request);
  EXPECT_LT(MsSince(start), 3000);
  EXPECT_EQ(result.Outcome, eTestPrintOutcome::NoAnswer);
  EXPECT_EQ(result.FailedStep, eTestPrintStep::Association);
  EXPECT_EQ(result.Reason.rfind("no connection (", 0), 0u) << result.Reason;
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
  EXPECT_EQ(silent.Reason, "no answer within 0.6 seconds");
  EXPECT_GE(took, 600);
  EXPECT_LT(took, 3000);

  // With a long timeout, a cancel while waiting ends it.
  request.AnswerTimeoutMs = 30000;
  start = Clock::now();
  const sTestPrintResult cancelled = RunTestPrint(request, [&](eTestPrintStep) { return MsSince(start) < 300; });
  EXPECT_EQ(cancelled.Outcome, eTestPrintOutcome::Cancelled);
  EXPECT_EQ(cancelled.FailedStep, eTestPrintStep::Association);
  EXPECT_LT(MsSince(start), 3000);
}

// The toolkit's texts, completed by the print service's own meanings where the toolkit has none
// or only a general one.
TEST(StatusMeaning, ToolkitTextsAndThePrintServicesOwnCodes) {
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

TEST_F(TestPrint, SettingsThatCannotMakeAPrintAreNotSent) {
  struct Case {
    const char* what;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sTestPrintRequest request = TestPrintRequestFor(SiteConfiguration(104), Laser());
    c.change(request);
    const sTestPrintResult result = RunTestPrint(request);
    EXPECT_EQ(result.Outcome, eTestPrintOutcome::NotStarted);
    EXPECT_EQ(result.Reason, c.reason);
    EXPECT_TRUE(result.Steps.empty());
  }
}

}  // namespace

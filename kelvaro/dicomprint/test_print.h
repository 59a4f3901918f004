// A DICOM test print through the print server, as a modality sends it: one film session with one
// film box of one image, in the Basic Grayscale Print Management Meta SOP Class, under the
// printer entry's AE title; optionally with a Presentation LUT, as a print composer that supports
// consistent presentation sends it. Each step's answer is kept; the whole is one outcome. What the
// session created is deleted and the association released, also after a refused step; only a
// timeout or a cancel aborts it. No Qt.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"
#include "kelvaro/dicomprint/test_image.h"

namespace kelvaro::dicomprint {

// DICOM's terms for the Medium Type (2000,0030), the Magnification Type (2010,0060) and the
// Presentation LUT Shape (2050,0020) the print offers.
constexpr int kMediumTermCount = 5;
extern const char* const kMediumTerms[kMediumTermCount];  // PAPER, CLEAR FILM, BLUE FILM, MAMMO ...
constexpr int kMagnificationTermCount = 4;
extern const char* const kMagnificationTerms[kMagnificationTermCount];  // REPLICATE, BILINEAR, ...
constexpr const char* kIdentityLut = "IDENTITY";
// The medium the configuration's MediumType stands for: 0 PAPER, 1 (FILM) BLUE FILM.
const char* MediumTermFor(int mediumType);
// Whether text is one of the terms (exactly, in capitals).
bool IsMediumTerm(const std::string& text);
bool IsMagnificationTerm(const std::string& text);

struct sTestPrintRequest {
  std::string Host = "127.0.0.1";
  int Port = 104;
  std::string CalledAETitle;  // the printer entry's PrinterAETitle (Windows-1252)
  std::string CallingAETitle = "KELVARO";
  std::string PrinterText;    // burnt into the built-in picture: the AE title and the description

  // Basic Film Session.
  int Priority = 1;                  // 0 LOW, 1 MED, 2 HIGH
  std::string MediumType = "PAPER";  // one of kMediumTerms
  int Destination = 0;               // 0 MAGAZINE, 1 PROCESSOR
  // Basic Film Box (image display format STANDARD\1,1).
  std::string FilmSizeID;
  int Orientation = 0;           // 0 PORTRAIT, 1 LANDSCAPE
  std::string Magnification;     // one of kMagnificationTerms, or "" to send none (the service's own)
  std::string BorderDensity = "WHITE";
  std::string EmptyImageDensity = "WHITE";
  bool Trim = false;
  // The sheet of the film size in pt (from DICOM's film sizes or the paper size of that name), to
  // refuse a picture the film cannot hold; 0: not known.
  int FilmWidthPt = 0;
  int FilmHeightPt = 0;
  // Consistent presentation: a Presentation LUT of shape kIdentityLut, and the film box's
  // Illumination (2010,015E) and Reflected Ambient Light (2010,0160) in cd/m2 (-1: not sent).
  // Any of them negotiates the Presentation LUT SOP Class and creates the Presentation LUT.
  bool PresentationLut = false;
  int Illumination = -1;
  int ReflectedAmbientLight = -1;

  // The picture: the built-in one, or this one (from a PNG file named PictureName).
  std::shared_ptr<const sGrayPicture> Picture;
  std::string PictureName;  // UTF-8, as shown in the step list
  // Bits a pixel sent: 8 or 12; 0: 12 for a picture of depth 16, otherwise 8.
  int Bits = 0;

  std::time_t Time = 0;  // burnt into the built-in picture in local time; 0: when the print starts

  int ConnectTimeoutSeconds = 5;  // the TCP connection
  int AnswerTimeoutMs = 15000;    // each exchange: a request and its whole answer
};

// The request for a printer entry of a configuration: the server on this machine at Port, the
// session and layout settings of the configuration (its FILM as BLUE FILM).
sTestPrintRequest TestPrintRequestFor(const sConfiguration& configuration, const sPrinter& printer);

enum class eTestPrintStep {
  Association,
  PrinterGet,          // N-GET Printer
  SessionCreate,       // N-CREATE Basic Film Session
  LutCreate,           // N-CREATE Presentation LUT (when one is sent)
  FilmBoxCreate,       // N-CREATE Basic Film Box
  ImageBoxSet,         // N-SET Basic Grayscale Image Box
  Print,               // N-ACTION Basic Film Box (print)
  SessionDelete,       // N-DELETE Basic Film Session
  LutDelete,           // N-DELETE Presentation LUT (when one was created)
  Release,
};
// "Association", "N-GET Printer", ...
const char* StepName(eTestPrintStep step);
// The steps a print of request makes when all goes well, in order.
std::vector<eTestPrintStep> PlannedSteps(const sTestPrintRequest& request);
// The number of a step in that plan, from 1 (0 when the plan has no such step).
int StepNumber(const sTestPrintRequest& request, eTestPrintStep step);

enum class eStepState {
  Done,       // success
  Warning,    // the server went on with a warning status
  Failed,     // refused: a failure status, a rejection, or an answer that does not fit
  NoAnswer,   // nothing came within the time, or the connection could not be made
  Closed,     // the server closed the connection or aborted the association
  Cancelled,
};

struct sTestPrintStep {
  eTestPrintStep Step = eTestPrintStep::Association;
  eStepState State = eStepState::Done;
  int Status = -1;            // the DIMSE status, -1 when the step has none (association, release)
  std::string StatusMeaning;  // the toolkit's text for the status ("Success", "Failure: ...")
  std::string Detail;         // what was sent or answered (UTF-8)
  // The attributes the request carried (N-GET: those it asked for), as "(2000,0010)", nested
  // ones after their sequence with one '>' a level: ">(0008,1150)".
  std::vector<std::string> Sent;
};

enum class eTestPrintOutcome {
  Printed,     // the print action was answered with success or a warning
  Refused,     // a step was refused (FailedStep, Reason)
  NoAnswer,    // the server did not answer (FailedStep, Reason)
  Closed,      // the server closed the connection (FailedStep)
  Aborted,     // the server aborted the association (FailedStep, Reason)
  Cancelled,   // the progress callback asked to stop (FailedStep: the step under way)
  NotStarted,  // the settings cannot make a print (Reason)
};

struct sTestPrintResult {
  eTestPrintOutcome Outcome = eTestPrintOutcome::NotStarted;
  eTestPrintStep FailedStep = eTestPrintStep::Association;
  std::string Reason;                 // UTF-8
  std::vector<sTestPrintStep> Steps;  // the steps that were made, in order
  std::string ImageTime;              // the time burnt into the built-in picture
  int ElapsedMs = 0;

  bool HasWarnings() const;
};

// The meaning of a DIMSE status in the answer to a step: the toolkit's text for the code, with the
// meaning the print management service gives its own codes where the toolkit has none or only a
// general one ("Warning: image demagnified to fit the image box",
// "Failed: UnableToProcess (print queue full)").
std::string StatusMeaning(eTestPrintStep step, int status);

// Called before every step and about every 50 ms while the server is awaited. Returning false
// stops the print: the association is aborted (Cancelled).
using TestPrintProgress = std::function<bool(eTestPrintStep step)>;

// Why the request cannot make a print ("the port 0 is not a TCP port number (1 to 65535)", "the
// picture ... is too large for the film ..."), or "" when it can. RunTestPrint sends nothing then.
std::string TestPrintProblem(const sTestPrintRequest& request);

// Runs the print session on the calling thread.
sTestPrintResult RunTestPrint(const sTestPrintRequest& request,
                              const TestPrintProgress& progress = TestPrintProgress());

// The built-in picture the print sends, for the request's printer text at a time text.
sTestImage TestPrintImage(const sTestPrintRequest& request, const std::string& time);
// The bits a pixel the print sends (8 or 12).
int TestPrintBits(const sTestPrintRequest& request);

// One line per step: "3. N-CREATE Basic Film Session: done, status 0x0000 (Success) - ..." (the
// number of the step in PlannedSteps), for a message or a terminal (UTF-8).
std::vector<std::string> FormatTestPrintSteps(const sTestPrintRequest& request, const sTestPrintResult& result);

// The outcome in one or two sentences (UTF-8): "The DICOM test print to 'LASER1' was printed.", ...
std::string TestPrintSummary(const sTestPrintRequest& request, const sTestPrintResult& result);

}  // namespace kelvaro::dicomprint

// A DICOM test print through the print server, as a modality sends it: one film session with one
// film box of one image, in the Basic Grayscale Print Management Meta SOP Class, under the
// printer entry's AE title. Each step's answer is kept; the whole is one outcome. No Qt.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"
#include "kelvaro/dicomprint/test_image.h"

namespace kelvaro::dicomprint {

struct sTestPrintRequest {
  std::string Host = "127.0.0.1";
  int Port = 104;
  std::string CalledAETitle;  // the printer entry's PrinterAETitle (Windows-1252)
  std::string CallingAETitle = "KELVARO";
  std::string PrinterText;    // burnt into the picture: the AE title and the description

  // Basic Film Session.
  int Priority = 1;     // 0 LOW, 1 MED, 2 HIGH
  int MediumType = 0;   // 0 PAPER, 1 FILM
  int Destination = 0;  // 0 MAGAZINE, 1 PROCESSOR
  // Basic Film Box (image display format STANDARD\1,1, magnification BILINEAR).
  std::string FilmSizeID;
  int Orientation = 0;  // 0 PORTRAIT, 1 LANDSCAPE
  std::string BorderDensity = "WHITE";
  std::string EmptyImageDensity = "WHITE";
  bool Trim = false;

  std::time_t Time = 0;  // burnt into the picture in local time; 0: when the print starts

  int ConnectTimeoutSeconds = 5;  // the TCP connection
  int AnswerTimeoutMs = 15000;    // each wait for an answer of the server
};

// The request for a printer entry of a configuration: the server on this machine at Port, the
// session and layout settings of the configuration.
sTestPrintRequest TestPrintRequestFor(const sConfiguration& configuration, const sPrinter& printer);

enum class eTestPrintStep {
  Association,
  PrinterGet,       // N-GET Printer
  SessionCreate,    // N-CREATE Basic Film Session
  FilmBoxCreate,    // N-CREATE Basic Film Box
  ImageBoxSet,      // N-SET Basic Grayscale Image Box
  Print,            // N-ACTION Basic Film Box (print)
  SessionDelete,    // N-DELETE Basic Film Session
  Release,
};
constexpr int kTestPrintStepCount = 8;
// "Association", "N-GET Printer", ...
const char* StepName(eTestPrintStep step);

enum class eStepState {
  Done,       // success
  Warning,    // the server went on with a warning status
  Failed,     // refused: a failure status, a rejection, or an answer that does not fit
  NoAnswer,   // nothing came within the time, or the connection could not be made or broke
  Cancelled,
};

struct sTestPrintStep {
  eTestPrintStep Step = eTestPrintStep::Association;
  eStepState State = eStepState::Done;
  int Status = -1;            // the DIMSE status, -1 when the step has none (association, release)
  std::string StatusMeaning;  // the toolkit's text for the status ("Success", "Failure: ...")
  std::string Detail;         // what was sent or answered (UTF-8)
};

enum class eTestPrintOutcome {
  Printed,     // the print action was answered with success or a warning
  Refused,     // a step was refused (FailedStep, Reason)
  NoAnswer,    // the server did not answer (FailedStep, Reason)
  Cancelled,   // the progress callback asked to stop (FailedStep: the step under way)
  NotStarted,  // the settings cannot make a print (Reason)
};

struct sTestPrintResult {
  eTestPrintOutcome Outcome = eTestPrintOutcome::NotStarted;
  eTestPrintStep FailedStep = eTestPrintStep::Association;
  std::string Reason;                 // UTF-8
  std::vector<sTestPrintStep> Steps;  // the steps that were made, in order
  std::string ImageTime;              // the time burnt into the picture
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

// Runs the print session on the calling thread.
sTestPrintResult RunTestPrint(const sTestPrintRequest& request,
                              const TestPrintProgress& progress = TestPrintProgress());

// The picture the print sends, for the request's printer text at a time text.
sTestImage TestPrintImage(const sTestPrintRequest& request, const std::string& time);

// One line per step: "3. N-CREATE Basic Film Session: 0x0000 Success" and what was sent or
// answered (UTF-8), for a message or a terminal.
std::vector<std::string> FormatTestPrintSteps(const sTestPrintResult& result);

// The outcome in one or two sentences (UTF-8): "The DICOM test print to 'LASER1' was printed.", ...
std::string TestPrintSummary(const sTestPrintRequest& request, const sTestPrintResult& result);

}  // namespace kelvaro::dicomprint

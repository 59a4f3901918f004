#include "kelvaro/dicomprint/test_print.h"

// The toolkit's configuration header comes first.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/dcmpstat/dvpspr.h>
#include <dcmtk/oflog/oflog.h>

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/dicomcheck/server_check.h"
#include "platform/encoding.h"

namespace kelvaro::dicomprint {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSessionLabel = "Kelvaro test print";
using config::kDestinationWords;
using config::kMediumTypeWords;
using config::kOrientationWords;
using config::kPriorityWords;
using config::WordAt;

// What the connection to the server knows of the session: whom to ask whether to go on, how long
// to wait, and why a wait ended early. It also keeps the first bytes the server sent, which tell
// why an association was rejected or aborted.
struct sWire {
  const TestPrintProgress* Progress = nullptr;
  eTestPrintStep Step = eTestPrintStep::Association;
  int TimeoutMs = 15000;
  bool Cancelled = false;
  bool TimedOut = false;
  bool Closing = false;  // after a stop: short waits, no more questions
  unsigned char First[10] = {};
  std::size_t FirstCount = 0;

  // Waits until the socket is ready for events, at most limitMs (and never longer than the
  // answer timeout), asking the progress callback between short polls. False when the time ran
  // out or the callback said stop.
  bool Wait(int fd, short events, int limitMs) {
    const int bound = Closing ? std::min(limitMs, 1000) : std::min(limitMs, TimeoutMs);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, bound));
    for (;;) {
      // Rounded up: a wait never ends before its deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, std::min<long long>(left, 50))));
      // Ready, or an error or hang-up that the read or write then reports.
      if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
      if (left <= 0) {
        if (!Closing && limitMs >= TimeoutMs) {
          TimedOut = true;
          Closing = true;
        }
        return false;
      }
      if (!Closing && Progress && *Progress && !(*Progress)(Step)) {
        Cancelled = true;
        Closing = true;
        return false;
      }
    }
  }

  void Keep(const void* data, ssize_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (ssize_t i = 0; i < size && FirstCount < sizeof First; ++i) First[FirstCount++] = bytes[i];
  }
};

// A plain TCP connection whose waits are those of the session: bounded by the answer timeout
// and open to a cancel.
class WireConnection : public DcmTCPConnection {
 public:
  WireConnection(DcmNativeSocketType socket, sWire& wire) : DcmTCPConnection(socket), wire_(wire) {}

  ssize_t read(void* buffer, size_t size) override {
    if (!wire_.Wait(getSocket(), POLLIN, wire_.TimeoutMs)) {
      errno = ETIMEDOUT;
      return -1;
    }
    ssize_t got;
    do {
      got = ::recv(getSocket(), buffer, size, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) wire_.Keep(buffer, got);
    return got;
  }

  ssize_t write(void* buffer, size_t size) override {
    const char* bytes = static_cast<const char*>(buffer);
    size_t sent = 0;
    while (sent < size) {
      if (!wire_.Wait(getSocket(), POLLOUT, wire_.TimeoutMs)) {
        errno = ETIMEDOUT;
        return -1;
      }
      const ssize_t n = ::send(getSocket(), bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return -1;
      }
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  OFBool networkDataAvailable(int timeoutSeconds) override {
    return wire_.Wait(getSocket(), POLLIN, std::max(0, timeoutSeconds) * 1000) ? OFTrue : OFFalse;
  }

 private:
  sWire& wire_;
};

class WireLayer : public DcmTransportLayer {
 public:
  explicit WireLayer(sWire& wire) : wire_(wire) {}
  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool) override {
    return new WireConnection(socket, wire_);
  }

 private:
  sWire& wire_;
};

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string Hex4(int status) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(status) & 0xFFFFu);
  return text;
}

std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", ms / 1000.0);
  return text;
}

std::string Quoted(const std::string& cp1252) { return "'" + platform::Windows1252ToUtf8(cp1252) + "'"; }

std::string LocalTimeText(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string ElementText(DcmItem* item, const DcmTagKey& tag) {
  OFString value;
  if (item && item->findAndGetOFStringArray(tag, value).good()) return value.c_str();
  return std::string();
}

// The print management service's own status codes.
const char* PrintStatusText(int status) {
  switch (status) {
    case STATUS_N_PRINT_BFS_Warn_MemoryAllocation: return "memory allocation not supported";
    case STATUS_N_PRINT_BFS_Warn_NoSessionPrinting: return "film session printing not supported";
    case STATUS_N_PRINT_BFS_Warn_EmptyPage: return "the film session has no image box";
    case STATUS_N_PRINT_BFB_Warn_EmptyPage: return "the film box has no image box";
    case STATUS_N_PRINT_BFS_BFB_IB_Warn_ImageDemagnified: return "image demagnified to fit the image box";
    case STATUS_N_PRINT_IB_Warn_MinMaxDensity: return "minimum or maximum density outside the printer's range";
    case STATUS_N_PRINT_BFS_BFB_IB_Warn_ImageCropped: return "image cropped to fit the image box";
    case STATUS_N_PRINT_BFS_BFB_IB_Warn_ImageDecimated: return "image decimated to fit the image box";
    case STATUS_N_PRINT_BFS_Fail_NoFilmBox: return "the film session has no film box";
    case STATUS_N_PRINT_BFS_Fail_PrintQueueFull:
    case STATUS_N_PRINT_BFB_Fail_PrintQueueFull: return "print queue full";
    case STATUS_N_PRINT_BFS_BFB_Fail_ImageSize: return "image larger than the image box";
    case STATUS_N_PRINT_IB_Fail_InsufficientMemory: return "not enough memory in the printer for the image";
    case STATUS_N_PRINT_IB_Fail_MoreThanOneVOILUT: return "more than one VOI LUT";
    case STATUS_N_PRINT_BFS_BFB_Fail_CombinedImageSize: return "combined print image larger than the image box";
    case STATUS_N_Warning_RequestedOptionalAttributesNotSupported: return "requested optional attributes not supported";
    case STATUS_N_SOPClassNotSupported: return "SOP class not supported";
    case STATUS_N_Cancel: return "cancelled";
  }
  return nullptr;
}

// The session: the steps in order on one association, each recorded as it ends.
class Session {
 public:
  Session(const sTestPrintRequest& request, const TestPrintProgress& progress, sTestPrintResult& result)
      : request_(request), progress_(progress), result_(result), layer_(wire_) {
    wire_.Progress = &progress_;
    wire_.TimeoutMs = std::max(1, request.AnswerTimeoutMs);
    // The handler blocks in its receives: the connection bounds every wait.
    handler_.setTimeout(DIMSE_BLOCKING, 0);
  }

  void Run() {
    if (!Begin(eTestPrintStep::Association) || !Associate()) return;
    if (!Begin(eTestPrintStep::PrinterGet) || !GetPrinter()) return;
    if (!Begin(eTestPrintStep::SessionCreate) || !CreateSession()) return;
    if (!Begin(eTestPrintStep::FilmBoxCreate) || !CreateFilmBox()) return;
    if (!Begin(eTestPrintStep::ImageBoxSet) || !SetImageBox()) return;
    if (!Begin(eTestPrintStep::Print) || !PrintFilmBox()) return;
    result_.Outcome = eTestPrintOutcome::Printed;
    // The film is printed: what follows is tidying up, whose trouble shows in its step only.
    if (!Begin(eTestPrintStep::SessionDelete) || !DeleteSession()) return;
    if (!Begin(eTestPrintStep::Release)) return;
    Release();
  }

 private:
  // Before a step: asks whether to go on. A stop before the print cancels the print; after it,
  // only the tidying up stops.
  bool Begin(eTestPrintStep step) {
    wire_.Step = step;
    if (progress_ && !progress_(step)) {
      if (result_.Outcome != eTestPrintOutcome::Printed) {
        result_.Outcome = eTestPrintOutcome::Cancelled;
        result_.FailedStep = step;
      }
      Record(step, eStepState::Cancelled, -1, std::string(), std::string());
      wire_.Closing = true;
      handler_.abortAssociation();
      return false;
    }
    return true;
  }

  void Record(eTestPrintStep step, eStepState state, int status, const std::string& meaning,
              const std::string& detail) {
    sTestPrintStep s;
    s.Step = step;
    s.State = state;
    s.Status = status;
    s.StatusMeaning = meaning;
    s.Detail = detail;
    result_.Steps.push_back(s);
  }

  // A step whose exchange failed (no status): cancelled, timed out, aborted by the server or the
  // connection lost. Ends the session.
  bool ExchangeFailed(eTestPrintStep step, const OFCondition& cond, const std::string& detail) {
    eStepState state;
    eTestPrintOutcome outcome;
    std::string why;
    if (wire_.Cancelled) {
      state = eStepState::Cancelled;
      outcome = eTestPrintOutcome::Cancelled;
    } else if (wire_.TimedOut) {
      state = eStepState::NoAnswer;
      outcome = eTestPrintOutcome::NoAnswer;
      why = "no answer within " + Seconds(wire_.TimeoutMs) + " seconds";
    } else if (cond == DUL_PEERABORTEDASSOCIATION) {
      state = eStepState::Failed;
      outcome = eTestPrintOutcome::Refused;
      why = "the server aborted the association";
    } else {
      state = eStepState::NoAnswer;
      outcome = eTestPrintOutcome::NoAnswer;
      why = std::string("the connection broke (") + cond.text() + ")";
    }
    // After the print the outcome stays printed.
    if (result_.Outcome != eTestPrintOutcome::Printed) {
      result_.Outcome = outcome;
      result_.FailedStep = step;
      result_.Reason = why;
    }
    Record(step, state, -1, std::string(), why.empty() ? detail : why + "; " + detail);
    wire_.Closing = true;
    handler_.abortAssociation();
    return false;
  }

  // A step answered with a status: success and warnings go on, anything else is a refusal.
  bool Answered(eTestPrintStep step, Uint16 status, const std::string& detail) {
    const std::string meaning = StatusMeaning(step, status);
    if (DICOM_SUCCESS_STATUS(status)) {
      Record(step, eStepState::Done, status, meaning, detail);
      return true;
    }
    if (DICOM_WARNING_STATUS(status)) {
      Record(step, eStepState::Warning, status, meaning, detail);
      return true;
    }
    Record(step, eStepState::Failed, status, meaning, detail);
    if (result_.Outcome != eTestPrintOutcome::Printed) {
      result_.Outcome = eTestPrintOutcome::Refused;
      result_.FailedStep = step;
      result_.Reason = "status " + Hex4(status) + " (" + meaning + ")";
    }
    wire_.Closing = true;
    handler_.abortAssociation();
    return false;
  }

  // The server answered with success but without what the next step needs.
  bool Unusable(eTestPrintStep step, Uint16 status, const std::string& why) {
    Record(step, eStepState::Failed, status, StatusMeaning(step, status), why);
    result_.Outcome = eTestPrintOutcome::Refused;
    result_.FailedStep = step;
    result_.Reason = why;
    wire_.Closing = true;
    handler_.abortAssociation();
    return false;
  }

  bool Associate() {
    const std::string where =
        request_.CallingAETitle + " to " + Quoted(request_.CalledAETitle) + " on " + request_.Host + ", port " +
        std::to_string(request_.Port);
    dcmConnectionTimeout.set(std::max(1, request_.ConnectTimeoutSeconds));
    const OFCondition cond = handler_.negotiateAssociation(
        &layer_, request_.CallingAETitle.c_str(), request_.CalledAETitle.c_str(), request_.Host.c_str(),
        request_.Port, ASC_DEFAULTMAXPDU, OFFalse, OFFalse, OFFalse);
    if (cond.good()) {
      Record(eTestPrintStep::Association, eStepState::Done, -1, std::string(), where + " accepted");
      return true;
    }
    std::string why;
    eStepState state = eStepState::Failed;
    result_.Outcome = eTestPrintOutcome::Refused;
    // An A-ASSOCIATE-RJ: result, source and reason in its bytes 8 to 10.
    if (cond == DUL_ASSOCIATIONREJECTED && wire_.FirstCount == 10 && wire_.First[0] == 0x03) {
      why = "the association was rejected: " +
            RejectReasonText(wire_.First[7], wire_.First[8], (wire_.First[8] << 8) | wire_.First[9]);
    } else if (cond == DUL_ASSOCIATIONREJECTED) {
      why = "the association was rejected";
    } else if (cond == DIMSE_NOVALIDPRESENTATIONCONTEXTID) {
      why = "the server does not accept the Basic Grayscale Print Management Meta SOP Class";
    } else if (cond == DUL_PEERABORTEDASSOCIATION) {
      why = "the server aborted the association";
    } else if (wire_.Cancelled) {
      state = eStepState::Cancelled;
      result_.Outcome = eTestPrintOutcome::Cancelled;
    } else if (wire_.TimedOut) {
      state = eStepState::NoAnswer;
      why = "no answer within " + Seconds(wire_.TimeoutMs) + " seconds";
      result_.Outcome = eTestPrintOutcome::NoAnswer;
    } else {
      state = eStepState::NoAnswer;
      why = std::string("no connection (") + cond.text() + ")";
      result_.Outcome = eTestPrintOutcome::NoAnswer;
    }
    result_.FailedStep = eTestPrintStep::Association;
    result_.Reason = why;
    Record(eTestPrintStep::Association, state, -1, std::string(), why.empty() ? where : why + "; " + where);
    handler_.abortAssociation();
    return false;
  }

  bool GetPrinter() {
    const Uint16 attributes[] = {0x2110, 0x0010, 0x2110, 0x0020};
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.getRQ(UID_PrinterSOPClass, UID_PrinterSOPInstance, attributes,
                                            sizeof attributes / sizeof attributes[0], status, answer);
    std::unique_ptr<DcmDataset> owned(answer);
    if (cond.bad()) return ExchangeFailed(eTestPrintStep::PrinterGet, cond, "printer status");
    std::string detail;
    const std::string printerStatus = ElementText(answer, DCM_PrinterStatus);
    const std::string info = ElementText(answer, DCM_PrinterStatusInfo);
    detail = "printer status " + (printerStatus.empty() ? std::string("not given") : printerStatus);
    if (!info.empty()) detail += ", status info " + info;
    if (!Answered(eTestPrintStep::PrinterGet, status, detail)) return false;
    // A printer that reports trouble is a warning: the server decides whether it prints.
    if (printerStatus == "WARNING" || printerStatus == "FAILURE") result_.Steps.back().State = eStepState::Warning;
    return true;
  }

  bool CreateSession() {
    const char* priority = WordAt(kPriorityWords, request_.Priority);
    const char* medium = WordAt(kMediumTypeWords, request_.MediumType);
    const char* destination = WordAt(kDestinationWords, request_.Destination);
    DcmDataset attributes;
    attributes.putAndInsertString(DCM_NumberOfCopies, "1");
    attributes.putAndInsertString(DCM_PrintPriority, priority);
    attributes.putAndInsertString(DCM_MediumType, medium);
    attributes.putAndInsertString(DCM_FilmDestination, destination);
    attributes.putAndInsertString(DCM_FilmSessionLabel, kSessionLabel);
    const std::string detail = std::string("1 copy, priority ") + priority + ", medium " + medium + ", destination " +
                               destination + ", label '" + kSessionLabel + "'";
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.createRQ(UID_BasicFilmSessionSOPClass, sessionUid_, &attributes, status, answer);
    delete answer;
    if (cond.bad()) return ExchangeFailed(eTestPrintStep::SessionCreate, cond, detail);
    if (!Answered(eTestPrintStep::SessionCreate, status, detail)) return false;
    if (sessionUid_.empty()) {
      result_.Steps.pop_back();
      return Unusable(eTestPrintStep::SessionCreate, status,
                      "the answer does not name the film session (no SOP instance UID)");
    }
    return true;
  }

  bool CreateFilmBox() {
    const char* orientation = WordAt(kOrientationWords, request_.Orientation);
    DcmDataset attributes;
    attributes.putAndInsertString(DCM_ImageDisplayFormat, "STANDARD\\1,1");
    attributes.putAndInsertString(DCM_FilmOrientation, orientation);
    attributes.putAndInsertString(DCM_FilmSizeID, request_.FilmSizeID.c_str());
    attributes.putAndInsertString(DCM_MagnificationType, "BILINEAR");
    attributes.putAndInsertString(DCM_BorderDensity, request_.BorderDensity.c_str());
    attributes.putAndInsertString(DCM_EmptyImageDensity, request_.EmptyImageDensity.c_str());
    attributes.putAndInsertString(DCM_Trim, request_.Trim ? "YES" : "NO");
    DcmItem* session = nullptr;
    attributes.findOrCreateSequenceItem(DCM_ReferencedFilmSessionSequence, session);
    if (session) {
      session->putAndInsertString(DCM_ReferencedSOPClassUID, UID_BasicFilmSessionSOPClass);
      session->putAndInsertString(DCM_ReferencedSOPInstanceUID, sessionUid_.c_str());
    }
    const std::string detail = "format STANDARD\\1,1, film size ID " + Quoted(request_.FilmSizeID) + ", " +
                               orientation + ", magnification BILINEAR, border density " +
                               platform::Windows1252ToUtf8(request_.BorderDensity) + ", empty image density " +
                               platform::Windows1252ToUtf8(request_.EmptyImageDensity) + ", trim " +
                               (request_.Trim ? "YES" : "NO");
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.createRQ(UID_BasicFilmBoxSOPClass, filmBoxUid_, &attributes, status, answer);
    std::unique_ptr<DcmDataset> owned(answer);
    if (cond.bad()) return ExchangeFailed(eTestPrintStep::FilmBoxCreate, cond, detail);
    if (!Answered(eTestPrintStep::FilmBoxCreate, status, detail)) return false;
    DcmItem* box = nullptr;
    if (answer) answer->findAndGetSequenceItem(DCM_ReferencedImageBoxSequence, box, 0);
    imageBoxUid_ = ElementText(box, DCM_ReferencedSOPInstanceUID);
    if (filmBoxUid_.empty() || imageBoxUid_.empty()) {
      result_.Steps.pop_back();
      return Unusable(eTestPrintStep::FilmBoxCreate, status,
                      filmBoxUid_.empty() ? "the answer does not name the film box (no SOP instance UID)"
                                          : "the answer names no image box");
    }
    return true;
  }

  bool SetImageBox() {
    result_.ImageTime = LocalTimeText(request_.Time ? request_.Time : std::time(nullptr));
    const sTestImage image = TestPrintImage(request_, result_.ImageTime);
    DcmDataset modification;
    modification.putAndInsertUint16(DCM_ImageBoxPosition, 1);
    DcmItem* pixels = nullptr;
    modification.findOrCreateSequenceItem(DCM_BasicGrayscaleImageSequence, pixels);
    if (pixels) {
      pixels->putAndInsertUint16(DCM_SamplesPerPixel, 1);
      pixels->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
      pixels->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(image.Rows));
      pixels->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(image.Columns));
      pixels->putAndInsertString(DCM_PixelAspectRatio, "1\\1");
      pixels->putAndInsertUint16(DCM_BitsAllocated, 8);
      pixels->putAndInsertUint16(DCM_BitsStored, 8);
      pixels->putAndInsertUint16(DCM_HighBit, 7);
      pixels->putAndInsertUint16(DCM_PixelRepresentation, 0);
      pixels->putAndInsertUint8Array(DCM_PixelData, image.Pixels.data(), static_cast<unsigned long>(image.Pixels.size()));
    }
    const std::string detail = std::to_string(image.Columns) + " x " + std::to_string(image.Rows) +
                               " pixels, 8 bits, MONOCHROME2, time on the picture " + result_.ImageTime;
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.setRQ(UID_BasicGrayscaleImageBoxSOPClass, imageBoxUid_.c_str(), &modification,
                                            status, answer);
    delete answer;
    if (cond.bad()) return ExchangeFailed(eTestPrintStep::ImageBoxSet, cond, detail);
    return Answered(eTestPrintStep::ImageBoxSet, status, detail);
  }

  bool PrintFilmBox() {
    Uint16 status = 0;
    DcmDataset* reply = nullptr;
    const OFCondition cond =
        handler_.actionRQ(UID_BasicFilmBoxSOPClass, filmBoxUid_.c_str(), 1, nullptr, status, reply);
    delete reply;
    if (cond.bad()) return ExchangeFailed(eTestPrintStep::Print, cond, "print the film box");
    return Answered(eTestPrintStep::Print, status, "print the film box");
  }

  bool DeleteSession() {
    Uint16 status = 0;
    const OFCondition cond = handler_.deleteRQ(UID_BasicFilmSessionSOPClass, sessionUid_.c_str(), status);
    if (cond.bad()) return ExchangeFailed(eTestPrintStep::SessionDelete, cond, "the film session");
    return Answered(eTestPrintStep::SessionDelete, status, "the film session");
  }

  void Release() {
    const OFCondition cond = handler_.releaseAssociation();
    if (cond.good()) {
      Record(eTestPrintStep::Release, eStepState::Done, -1, std::string(), "the association was released");
    } else {
      Record(eTestPrintStep::Release, wire_.Cancelled ? eStepState::Cancelled : eStepState::NoAnswer, -1, std::string(),
             wire_.TimedOut ? "no answer within " + Seconds(wire_.TimeoutMs) + " seconds"
                            : std::string("the release was not confirmed (") + cond.text() + ")");
    }
  }

  const sTestPrintRequest& request_;
  const TestPrintProgress& progress_;
  sTestPrintResult& result_;
  sWire wire_;
  WireLayer layer_;                   // outlives the handler's network
  DVPSPrintMessageHandler handler_;  // aborts a remaining association when destroyed
  OFString sessionUid_;
  OFString filmBoxUid_;
  std::string imageBoxUid_;
};

// Why the settings cannot make a print, or empty.
std::string NotPrintable(const sTestPrintRequest& request) {
  if (request.Port < 1 || request.Port > 65535) {
    return "the port " + std::to_string(request.Port) + " is not a TCP port number (1 to 65535)";
  }
  if (request.CalledAETitle.empty()) return "the printer has no AE title";
  if (request.CalledAETitle.size() > 16) {
    return "the AE title " + Quoted(request.CalledAETitle) + " is longer than 16 characters";
  }
  if (request.FilmSizeID.empty()) return "the STANDARD layout has no default page size";
  if (!WordAt(kPriorityWords, request.Priority)) return "the priority " + std::to_string(request.Priority) + " is unknown";
  if (!WordAt(kMediumTypeWords, request.MediumType)) {
    return "the medium type " + std::to_string(request.MediumType) + " is unknown";
  }
  if (!WordAt(kDestinationWords, request.Destination)) {
    return "the film destination " + std::to_string(request.Destination) + " is unknown";
  }
  if (!WordAt(kOrientationWords, request.Orientation)) {
    return "the orientation " + std::to_string(request.Orientation) + " is unknown";
  }
  return std::string();
}

const char* StateWord(eStepState state) {
  switch (state) {
    case eStepState::Done: return "done";
    case eStepState::Warning: return "WARNING";
    case eStepState::Failed: return "REFUSED";
    case eStepState::NoAnswer: return "NO ANSWER";
    case eStepState::Cancelled: return "CANCELLED";
  }
  return "";
}

std::string StepLabel(eTestPrintStep step) {
  return std::to_string(static_cast<int>(step) + 1) + ", " + StepName(step);
}

}  // namespace

const char* StepName(eTestPrintStep step) {
  switch (step) {
    case eTestPrintStep::Association: return "Association";
    case eTestPrintStep::PrinterGet: return "N-GET Printer";
    case eTestPrintStep::SessionCreate: return "N-CREATE Basic Film Session";
    case eTestPrintStep::FilmBoxCreate: return "N-CREATE Basic Film Box";
    case eTestPrintStep::ImageBoxSet: return "N-SET Basic Grayscale Image Box";
    case eTestPrintStep::Print: return "N-ACTION Print";
    case eTestPrintStep::SessionDelete: return "N-DELETE Basic Film Session";
    case eTestPrintStep::Release: return "Release";
  }
  return "";
}

std::string StatusMeaning(eTestPrintStep step, int status) {
  const Uint16 code = static_cast<Uint16>(status);
  const char* toolkit = "";
  switch (step) {
    case eTestPrintStep::PrinterGet: toolkit = DU_ngetStatusString(code); break;
    case eTestPrintStep::SessionCreate:
    case eTestPrintStep::FilmBoxCreate: toolkit = DU_ncreateStatusString(code); break;
    case eTestPrintStep::ImageBoxSet: toolkit = DU_nsetStatusString(code); break;
    case eTestPrintStep::Print: toolkit = DU_nactionStatusString(code); break;
    case eTestPrintStep::SessionDelete: toolkit = DU_ndeleteStatusString(code); break;
    case eTestPrintStep::Association:
    case eTestPrintStep::Release: break;
  }
  const std::string meaning = toolkit ? toolkit : "";
  const char* own = PrintStatusText(status);
  if (!own) return meaning;
  if (meaning.empty() || meaning.rfind("Unknown Status", 0) == 0) {
    const char* kind = DICOM_WARNING_STATUS(code) ? "Warning" : DICOM_CANCEL_STATUS(code) ? "Cancel" : "Failure";
    return std::string(kind) + ": " + own;
  }
  return meaning + " (" + own + ")";
}

bool sTestPrintResult::HasWarnings() const {
  for (const sTestPrintStep& s : Steps) {
    if (s.State != eStepState::Done) return true;
  }
  return false;
}

sTestPrintRequest TestPrintRequestFor(const sConfiguration& configuration, const sPrinter& printer) {
  sTestPrintRequest request;
  request.Port = configuration.Port;
  request.CalledAETitle = printer.PrinterAETitle;
  request.PrinterText = printer.PrinterAETitle;
  if (!printer.Description.empty()) request.PrinterText += " - " + printer.Description;
  request.Priority = configuration.Priority;
  request.MediumType = configuration.MediumType;
  request.Destination = configuration.Destination;
  request.FilmSizeID = configuration.Layout.PageSize;
  request.Orientation = configuration.Layout.Orientation;
  request.BorderDensity = configuration.Layout.BorderDensity;
  request.EmptyImageDensity = configuration.Layout.EmptyImageDensity;
  request.Trim = configuration.Layout.Trim;
  return request;
}

sTestImage TestPrintImage(const sTestPrintRequest& request, const std::string& time) {
  return MakeTestImage(request.PrinterText, time);
}

sTestPrintResult RunTestPrint(const sTestPrintRequest& request, const TestPrintProgress& progress) {
  sTestPrintResult result;
  const Clock::time_point start = Clock::now();
  result.Reason = NotPrintable(request);
  if (!result.Reason.empty()) {
    result.Outcome = eTestPrintOutcome::NotStarted;
    return result;
  }
  // The handler's own log lines say what the step list says.
  OFLog::getLogger("dcmtk.dcmpstat").setLogLevel(OFLogger::ERROR_LOG_LEVEL);
  {
    Session session(request, progress, result);
    session.Run();
  }
  result.ElapsedMs = MsSince(start);
  return result;
}

std::vector<std::string> FormatTestPrintSteps(const sTestPrintResult& result) {
  std::vector<std::string> lines;
  for (const sTestPrintStep& s : result.Steps) {
    std::string line = std::to_string(static_cast<int>(s.Step) + 1) + ". " + StepName(s.Step) + ": " +
                       StateWord(s.State);
    if (s.Status >= 0) line += ", status " + Hex4(s.Status) + " (" + s.StatusMeaning + ")";
    if (!s.Detail.empty()) line += " - " + s.Detail;
    lines.push_back(line);
  }
  return lines;
}

std::string TestPrintSummary(const sTestPrintRequest& request, const sTestPrintResult& result) {
  const std::string what = "The DICOM test print to " + Quoted(request.CalledAETitle) + " on " + request.Host +
                           ", port " + std::to_string(request.Port);
  switch (result.Outcome) {
    case eTestPrintOutcome::Printed:
      return what + " was printed." +
             (result.HasWarnings() ? " The server answered some steps with warnings or not at all; see below." : "");
    case eTestPrintOutcome::Refused:
      return what + " was refused at step " + StepLabel(result.FailedStep) + ": " + result.Reason + ".";
    case eTestPrintOutcome::NoAnswer:
      return what + " got no answer at step " + StepLabel(result.FailedStep) + ": " + result.Reason + ".";
    case eTestPrintOutcome::Cancelled:
      return what + " was cancelled at step " + StepLabel(result.FailedStep) + ".";
    case eTestPrintOutcome::NotStarted:
      return what + " was not sent: " + result.Reason + ".";
  }
  return std::string();
}

}  // namespace kelvaro::dicomprint

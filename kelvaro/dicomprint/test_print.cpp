/*
 * Prints one picture on a DICOM print server and reports how each step went. A configuration and a
 * printer become a request, which is checked before anything is sent; a Session then carries it
 * through one association. The order of its steps is fixed by what they hand on: the film box
 * names the film session and the Presentation LUT, the film box's answer names the image box, and
 * the print needs the image in place. The first refusal or trouble decides the outcome, and what
 * was created is deleted while the association still stands. The step list and the summary are
 * made from the finished result without the network.
 */
#include "kelvaro/dicomprint/test_print.h"

// The toolkit's configuration header comes first.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/dcmpstat/dvpspr.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/paper_sizes.h"
#include "kelvaro/dicomcheck/dicom_wire.h"
#include "kelvaro/dicomcheck/server_check.h"
#include "kelvaro/server/config_warnings.h"
#include "platform/encoding.h"

namespace kelvaro::dicomprint {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSessionLabel = "Kelvaro test print";
using config::kDestinationWords;
using config::kOrientationWords;
using config::kPriorityWords;
using config::WordAt;
// The finest resolution of a hardcopy printer of this kind: a picture with more pixels than the
// film holds at this resolution is too large for it.
constexpr int kPictureDpiMax = 600;

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string Hex4(int status) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(status) & 0xFFFFu);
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

// A null item gives an empty text like a missing element, so callers can pass an answer that never
// came or a sequence item that was not found. Several values come joined by backslashes.
std::string ElementText(DcmItem* item, const DcmTagKey& tag) {
  OFString value;
  if (item && item->findAndGetOFStringArray(tag, value).good()) return value.c_str();
  return std::string();
}

// The print management service's own status codes.
const char* PrintStatusText(int status) {
  // Null for a code not listed here, which makes StatusMeaning keep the toolkit's text alone. Two
  // general DIMSE codes stand at the end beside those of the print service.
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

// The attributes of a dataset, nested ones after their sequence with one '>' a level.
void CollectTags(DcmItem& item, const std::string& prefix, std::vector<std::string>& tags) {
  // The film box's reference to its session, for example, gives "(2010,0500)", then ">(0008,1150)"
  // and ">(0008,1155)". Only tags are collected, no values, and the items of a sequence follow
  // each other without a mark between them.
  for (unsigned long i = 0; i < item.card(); ++i) {
    DcmElement* element = item.getElement(i);
    if (!element) continue;
    char tag[16];
    std::snprintf(tag, sizeof tag, "(%04X,%04X)", element->getGTag(), element->getETag());
    tags.push_back(prefix + tag);
    if (element->ident() == EVR_SQ) {
      auto* sequence = static_cast<DcmSequenceOfItems*>(element);
      for (unsigned long k = 0; k < sequence->card(); ++k) {
        if (DcmItem* nested = sequence->getItem(k)) CollectTags(*nested, prefix + ">", tags);
      }
    }
  }
}

std::vector<std::string> TagsOf(DcmItem& item) {
  std::vector<std::string> tags;
  CollectTags(item, std::string(), tags);
  return tags;
}

// Whether the print negotiates the Presentation LUT SOP Class, and with it creates a Presentation
// LUT the film box refers to: when one is asked for, and also for an illumination or a reflected
// ambient light alone. A server that matches every image box against the film box's Presentation
// LUT refuses the image of a film box that names none, so the lights come with an IDENTITY LUT,
// which leaves the pixel values as they are.
bool UsesPresentationLut(const sTestPrintRequest& request) {
  return request.PresentationLut || request.Illumination >= 0 || request.ReflectedAmbientLight >= 0;
}

// The session: the steps in order on one association, each recorded as it ends.
class Session {
 public:
  // Keeps references to all three arguments, so they must outlive the session. The wire's callback
  // reads step_ at the moment it is called and so reports the step then under way; it returns
  // true, to go on, when there is no progress callback. For the toolkit's limit below, an answer
  // time of 1500 ms is rounded up to 2 s and becomes 4 s.
  Session(const sTestPrintRequest& request, const TestPrintProgress& progress, sTestPrintResult& result)
      : request_(request), progress_(progress), result_(result),
        wire_([this] { return !progress_ || progress_(step_); }) {
    // The toolkit's own limit on a wait, past the wire's deadline (it counts in whole seconds from
    // its own start): the wire ends every wait first.
    handler_.setTimeout(DIMSE_NONBLOCKING, std::max(1, (request.AnswerTimeoutMs + 999) / 1000) + 2);
    DicomWire::SetSocketTimeouts(request.AnswerTimeoutMs);
  }

  void Run() {
    if (!Begin(eTestPrintStep::Association)) return;
    // The chain stops at the first false, and whoever returned it has already recorded the step
    // and decided the outcome, so nothing needs adding here. A new step must do the same, or the
    // result would show a failed print without a reason.
    const bool printed =
        Associate() && Begin(eTestPrintStep::PrinterGet) && GetPrinter() && Begin(eTestPrintStep::SessionCreate) &&
        CreateSession() && (!NeedsLutClass() || (Begin(eTestPrintStep::LutCreate) && CreateLut())) &&
        Begin(eTestPrintStep::FilmBoxCreate) && CreateFilmBox() && Begin(eTestPrintStep::ImageBoxSet) &&
        SetImageBox() && Begin(eTestPrintStep::Print) && PrintFilmBox();
    if (printed) Decide(eTestPrintOutcome::Printed, eTestPrintStep::Print, std::string());
    // What the session created goes and the association is released, after the print and after a
    // refused step alike; the trouble of this tidying up shows in its steps only.
    if (alive_ && !sessionUid_.empty() && Begin(eTestPrintStep::SessionDelete)) {
      // The film box and its image box get no delete of their own: in DICOM they go with their
      // film session. For the same reason the session is deleted before the Presentation LUT, to
      // which its film box still refers.
      Delete(eTestPrintStep::SessionDelete, UID_BasicFilmSessionSOPClass, sessionUid_, "the film session");
    }
    // A refused delete leaves alive_ set, so the LUT is still deleted and the association
    // released. An exchange that failed has aborted the association and cleared alive_, and the
    // rest is skipped.
    if (alive_ && !lutUid_.empty() && Begin(eTestPrintStep::LutDelete)) {
      Delete(eTestPrintStep::LutDelete, UID_PresentationLUTSOPClass, lutUid_, "the Presentation LUT");
    }
    if (alive_ && Begin(eTestPrintStep::Release)) Release();
  }

 private:
  // The outcome, once: the first refusal or trouble decides it, and after the print it is printed.
  void Decide(eTestPrintOutcome outcome, eTestPrintStep step, const std::string& reason) {
    // Later calls come from the tidying up, say an N-DELETE refused after a good print. They must
    // not replace the outcome; the step's own record still shows the trouble.
    if (decided_) return;
    decided_ = true;
    result_.Outcome = outcome;
    result_.FailedStep = step;
    result_.Reason = reason;
  }

  // Before a step: asks whether to go on, and starts the time of its answer. A stop aborts.
  bool Begin(eTestPrintStep step) {
    step_ = step;
    wire_.StartAnswer(request_.AnswerTimeoutMs);
    if (progress_ && !progress_(step)) {
      Decide(eTestPrintOutcome::Cancelled, step, std::string());
      Record(step, eStepState::Cancelled, -1, std::string(), std::string());
      Abort();
      return false;
    }
    return true;
  }

  // A status of -1 stands for none: FormatTestPrintSteps prints a status from 0 up. Steps are
  // appended in the order they end, and Unusable and GetPrinter alter the newest one afterwards
  // through back(), so nothing may be recorded in between.
  void Record(eTestPrintStep step, eStepState state, int status, const std::string& meaning,
              const std::string& detail, std::vector<std::string> sent = std::vector<std::string>()) {
    sTestPrintStep s;
    s.Step = step;
    s.State = state;
    s.Status = status;
    s.StatusMeaning = meaning;
    s.Detail = detail;
    s.Sent = std::move(sent);
    result_.Steps.push_back(std::move(s));
  }

  // Clearing alive_ makes Run skip the deletes and the release, which need an association. This is
  // also reached when none came about, after a failed connection or a stop before the first step.
  void Abort() {
    wire_.StartClosing();
    handler_.abortAssociation();
    alive_ = false;
  }

  // A step whose exchange failed (no status): cancelled, timed out, closed or aborted by the
  // server, or the connection broke. Ends the association.
  bool ExchangeFailed(eTestPrintStep step, const OFCondition& cond, const std::string& detail,
                      std::vector<std::string> sent) {
    // How the exchange ended is read from the wire before Abort uses that wire again. A cancel
    // brings no words of its own, so its step shows just the detail; otherwise the cause comes
    // first, as in "the server closed the connection; print the film box". The result is false in
    // every case, for callers to pass on.
    const sEnding end = EndingOf(cond, std::string("the connection broke (") + cond.text() + ")");
    Decide(end.Outcome, step, end.Why);
    Record(step, end.State, -1, std::string(), end.Why.empty() ? detail : end.Why + "; " + detail, std::move(sent));
    Abort();
    return false;
  }

  // How a failed exchange ended, as a step and an outcome show it; broken: the words when the
  // connection broke otherwise.
  struct sEnding {
    eStepState State;
    eTestPrintOutcome Outcome;
    std::string Why;
  };
  sEnding EndingOf(const OFCondition& cond, const std::string& broken) const {
    switch (wire_.Ending(cond)) {
      case eWireEnd::Cancelled: return {eStepState::Cancelled, eTestPrintOutcome::Cancelled, std::string()};
      case eWireEnd::TimedOut: return {eStepState::NoAnswer, eTestPrintOutcome::NoAnswer, wire_.TimeoutText()};
      case eWireEnd::Aborted: return {eStepState::Closed, eTestPrintOutcome::Aborted, wire_.AbortText()};
      case eWireEnd::Closed:
        return {eStepState::Closed, eTestPrintOutcome::Closed, "the server closed the connection"};
      case eWireEnd::Broken: break;
    }
    // Reached for Broken: the caller's words are used, because a lost connection reads differently
    // before and after the association is in place.
    return {eStepState::NoAnswer, eTestPrintOutcome::NoAnswer, broken};
  }

  // A step answered with a status: success and warnings go on, anything else is a refusal.
  bool Answered(eTestPrintStep step, Uint16 status, const std::string& detail, std::vector<std::string> sent) {
    // Status 0xB604 (image demagnified), for example, is recorded as a warning and the print goes
    // on. A refusal is recorded and decided but does not abort, unlike ExchangeFailed: the server
    // is still talking, so Run can delete what was created and release the association properly.
    const std::string meaning = StatusMeaning(step, status);
    const eStepState state = DICOM_SUCCESS_STATUS(status)   ? eStepState::Done
                             : DICOM_WARNING_STATUS(status) ? eStepState::Warning
                                                            : eStepState::Failed;
    Record(step, state, status, meaning, detail, std::move(sent));
    if (state != eStepState::Failed) return true;
    Decide(eTestPrintOutcome::Refused, step, "status " + Hex4(status) + " (" + meaning + ")");
    return false;
  }

  // One exchange's end: its condition, then its status.
  bool Exchanged(eTestPrintStep step, const OFCondition& cond, Uint16 status, const std::string& detail,
                 std::vector<std::string> sent) {
    // The condition must come first. When the exchange failed, status still holds the 0 its caller
    // set, which would read as success.
    if (cond.bad()) return ExchangeFailed(step, cond, detail, std::move(sent));
    return Answered(step, status, detail, std::move(sent));
  }

  // The server answered with success but without what the next step needs.
  bool Unusable(eTestPrintStep step, Uint16 status, const std::string& why) {
    // Rewrites the step that Answered has just recorded as good, so it may be called only straight
    // after Exchanged returned true. The association stays in place for the tidying up.
    sTestPrintStep& last = result_.Steps.back();
    last.State = eStepState::Failed;
    last.Detail = why;
    last.StatusMeaning = StatusMeaning(step, status);
    Decide(eTestPrintOutcome::Refused, step, why);
    return false;
  }

  bool NeedsLutClass() const { return UsesPresentationLut(request_); }

  bool Associate() {
    const std::string where = platform::Windows1252ToUtf8(request_.CallingAETitle) + " to " +
                              Quoted(request_.CalledAETitle) + " on " + request_.Host + ", port " +
                              std::to_string(request_.Port);
    // A connection that does not come about is tried again each second, asking in between.
    dcmConnectionTimeout.set(kConnectSliceSeconds);
    // The limit for all tries together. It is at least one slice, so that even a timeout of 0
    // seconds allows one full try.
    const Clock::time_point connectEnd =
        Clock::now() + std::chrono::seconds(std::max(kConnectSliceSeconds, request_.ConnectTimeoutSeconds));
    OFCondition cond = EC_Normal;
    for (;;) {
      // Started anew for every try, so that the time spent on earlier connections does not shorten
      // the wait for this answer.
      wire_.StartAnswer(request_.AnswerTimeoutMs);
      cond = handler_.negotiateAssociation(wire_.Layer(), request_.CallingAETitle.c_str(),
                                           request_.CalledAETitle.c_str(), request_.Host.c_str(), request_.Port,
                                           ASC_DEFAULTMAXPDU, NeedsLutClass() ? OFTrue : OFFalse, OFFalse, OFFalse);
      // Only a connection that timed out is tried again. An acceptance, a rejection or a refused
      // connection is already an answer and leaves the loop at once, as does the end of the time
      // or a progress callback that says stop.
      if (!IsConnectionTimeout(cond) || Clock::now() >= connectEnd || (progress_ && !progress_(step_))) break;
    }
    if (cond.good()) {
      // Set before the check for the Presentation LUT class: if the server accepted the
      // association without that class, the print is refused, but Run must still release an
      // association that is in place.
      alive_ = true;
      if (NeedsLutClass() && !handler_.printerSupportsPresentationLUT()) {
        Record(eTestPrintStep::Association, eStepState::Failed, -1, std::string(), where + " accepted");
        Decide(eTestPrintOutcome::Refused, eTestPrintStep::Association,
               "the server does not accept the Presentation LUT SOP Class, which the Presentation LUT, the "
               "illumination and the reflected ambient light need");
        return false;
      }
      Record(eTestPrintStep::Association, eStepState::Done, -1, std::string(), where + " accepted");
      return true;
    }
    sEnding end{eStepState::Failed, eTestPrintOutcome::Refused, std::string()};
    // The size is compared before bytes 7 to 9 are read below; a rejection whose PDU is not at
    // hand in full gets the plain text without a reason.
    const unsigned char* rj = wire_.LastPdu();
    // An A-ASSOCIATE-RJ: result, source and reason in its bytes 8 to 10.
    if (cond == DUL_ASSOCIATIONREJECTED && wire_.LastPduSize() == 10 && rj[0] == 0x03) {
      // DICOM numbers the reasons separately for each source, so the source goes into the high
      // byte. Source 1 with reason 7 gives 0x0107, a called AE title that is not recognized;
      // reason 7 from another source would mean something else.
      end.Why = "the association was rejected: " + RejectReasonText(rj[7], rj[8], (rj[8] << 8) | rj[9]);
    } else if (cond == DUL_ASSOCIATIONREJECTED) {
      end.Why = "the association was rejected";
    } else if (cond == DIMSE_NOVALIDPRESENTATIONCONTEXTID) {
      end.Why = "the server does not accept the Basic Grayscale Print Management Meta SOP Class";
    } else {
      end = EndingOf(cond, IsConnectionRefused(cond) ? "no connection (nothing listens: the connection was refused)"
                                                     : std::string("no connection (") + cond.text() + ")");
    }
    Decide(end.Outcome, eTestPrintStep::Association, end.Why);
    Record(eTestPrintStep::Association, end.State, -1, std::string(), end.Why.empty() ? where : end.Why + "; " + where);
    Abort();
    return false;
  }

  bool GetPrinter() {
    // Two attributes written as group and element, four numbers in all, and it is the count of
    // numbers that is passed. The texts in asked repeat the same tags for the step list and must
    // be changed together with them.
    const Uint16 attributes[] = {0x2110, 0x0010, 0x2110, 0x0020};
    const std::vector<std::string> asked = {"(2110,0010)", "(2110,0020)"};
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.getRQ(UID_PrinterSOPClass, UID_PrinterSOPInstance, attributes,
                                            sizeof attributes / sizeof attributes[0], status, answer);
    // The answer belongs to this method. It may be null, in which case both texts are empty and
    // the detail says "not given" or, after a failed exchange, just "printer status".
    std::unique_ptr<DcmDataset> owned(answer);
    const std::string printerStatus = ElementText(answer, DCM_PrinterStatus);
    const std::string info = ElementText(answer, DCM_PrinterStatusInfo);
    std::string detail = cond.bad() ? std::string("printer status")
                                    : "printer status " + (printerStatus.empty() ? std::string("not given") : printerStatus);
    if (!info.empty()) detail += ", status info " + info;
    if (!Exchanged(eTestPrintStep::PrinterGet, cond, status, detail, asked)) return false;
    // A printer that reports trouble is a warning: the server decides whether it prints.
    if (printerStatus == "WARNING" || printerStatus == "FAILURE") result_.Steps.back().State = eStepState::Warning;
    return true;
  }

  bool CreateSession() {
    // WordAt gives null for a number it does not know, and these pointers are joined into a string
    // below. RunTestPrint keeps that out by calling TestPrintProblem first, which refuses an
    // unknown priority, destination or orientation.
    const char* priority = WordAt(kPriorityWords, request_.Priority);
    const char* destination = WordAt(kDestinationWords, request_.Destination);
    DcmDataset attributes;
    attributes.putAndInsertString(DCM_NumberOfCopies, "1");
    attributes.putAndInsertString(DCM_PrintPriority, priority);
    attributes.putAndInsertString(DCM_MediumType, request_.MediumType.c_str());
    attributes.putAndInsertString(DCM_FilmDestination, destination);
    attributes.putAndInsertString(DCM_FilmSessionLabel, kSessionLabel);
    const std::string detail = std::string("1 copy, priority ") + priority + ", medium " + request_.MediumType +
                               ", destination " + destination + ", label '" + kSessionLabel + "'";
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    // The UID goes in empty, which leaves its choice to the server, and comes back filled from the
    // answer. A success without a UID is therefore checked for separately: neither the film box
    // nor the delete could name the session.
    const OFCondition cond = handler_.createRQ(UID_BasicFilmSessionSOPClass, sessionUid_, &attributes, status, answer);
    delete answer;
    if (!Exchanged(eTestPrintStep::SessionCreate, cond, status, detail, TagsOf(attributes))) {
      sessionUid_.clear();  // nothing was created: nothing to delete
      return false;
    }
    if (sessionUid_.empty()) {
      return Unusable(eTestPrintStep::SessionCreate, status,
                      "the answer does not name the film session (no SOP instance UID)");
    }
    return true;
  }

  bool CreateLut() {
    DcmDataset attributes;
    attributes.putAndInsertString(DCM_PresentationLUTShape, kIdentityLut);
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.createRQ(UID_PresentationLUTSOPClass, lutUid_, &attributes, status, answer);
    delete answer;
    if (!Exchanged(eTestPrintStep::LutCreate, cond, status, std::string("shape ") + kIdentityLut, TagsOf(attributes))) {
      lutUid_.clear();
      return false;
    }
    if (lutUid_.empty()) {
      return Unusable(eTestPrintStep::LutCreate, status,
                      "the answer does not name the Presentation LUT (no SOP instance UID)");
    }
    return true;
  }

  bool CreateFilmBox() {
    const char* orientation = WordAt(kOrientationWords, request_.Orientation);
    DcmDataset attributes;
    // One column and one row, so the server makes a single image box for the whole film, and its
    // answer names it in the first item of a sequence. In C++ source the doubled backslash is one
    // character.
    attributes.putAndInsertString(DCM_ImageDisplayFormat, "STANDARD\\1,1");
    attributes.putAndInsertString(DCM_FilmOrientation, orientation);
    attributes.putAndInsertString(DCM_FilmSizeID, request_.FilmSizeID.c_str());
    if (!request_.Magnification.empty()) {
      attributes.putAndInsertString(DCM_MagnificationType, request_.Magnification.c_str());
    }
    attributes.putAndInsertString(DCM_BorderDensity, request_.BorderDensity.c_str());
    attributes.putAndInsertString(DCM_EmptyImageDensity, request_.EmptyImageDensity.c_str());
    attributes.putAndInsertString(DCM_Trim, request_.Trim ? "YES" : "NO");
    if (request_.Illumination >= 0) {
      attributes.putAndInsertUint16(DCM_Illumination, static_cast<Uint16>(request_.Illumination));
    }
    if (request_.ReflectedAmbientLight >= 0) {
      attributes.putAndInsertUint16(DCM_ReflectedAmbientLight, static_cast<Uint16>(request_.ReflectedAmbientLight));
    }
    DcmItem* session = nullptr;
    attributes.findOrCreateSequenceItem(DCM_ReferencedFilmSessionSequence, session);
    if (session) {
      session->putAndInsertString(DCM_ReferencedSOPClassUID, UID_BasicFilmSessionSOPClass);
      session->putAndInsertString(DCM_ReferencedSOPInstanceUID, sessionUid_.c_str());
    }
    DcmItem* lut = nullptr;
    // Without a Presentation LUT the sequence is left out altogether. The UID is filled here only
    // when CreateLut ran and succeeded, since a failure there ends the chain.
    if (!lutUid_.empty() && attributes.findOrCreateSequenceItem(DCM_ReferencedPresentationLUTSequence, lut).good()) {
      lut->putAndInsertString(DCM_ReferencedSOPClassUID, UID_PresentationLUTSOPClass);
      lut->putAndInsertString(DCM_ReferencedSOPInstanceUID, lutUid_.c_str());
    }
    std::string detail = "format STANDARD\\1,1, film size ID " + Quoted(request_.FilmSizeID) + ", " + orientation +
                         ", magnification " +
                         (request_.Magnification.empty() ? std::string("not sent") : request_.Magnification) +
                         ", border density " + platform::Windows1252ToUtf8(request_.BorderDensity) +
                         ", empty image density " + platform::Windows1252ToUtf8(request_.EmptyImageDensity) +
                         ", trim " + (request_.Trim ? "YES" : "NO");
    if (request_.Illumination >= 0) detail += ", illumination " + std::to_string(request_.Illumination) + " cd/m2";
    if (request_.ReflectedAmbientLight >= 0) {
      detail += ", reflected ambient light " + std::to_string(request_.ReflectedAmbientLight) + " cd/m2";
    }
    if (!lutUid_.empty()) detail += ", Presentation LUT " + std::string(kIdentityLut);
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.createRQ(UID_BasicFilmBoxSOPClass, filmBoxUid_, &attributes, status, answer);
    std::unique_ptr<DcmDataset> owned(answer);
    if (!Exchanged(eTestPrintStep::FilmBoxCreate, cond, status, detail, TagsOf(attributes))) return false;
    DcmItem* box = nullptr;
    // box points into the answer, so the answer must live until the UID has been copied out; the
    // other creating steps read nothing from theirs and delete it at once. Without a box the UID
    // stays empty and the step counts as refused.
    if (answer) answer->findAndGetSequenceItem(DCM_ReferencedImageBoxSequence, box, 0);
    imageBoxUid_ = ElementText(box, DCM_ReferencedSOPInstanceUID);
    if (filmBoxUid_.empty() || imageBoxUid_.empty()) {
      return Unusable(eTestPrintStep::FilmBoxCreate, status,
                      filmBoxUid_.empty() ? "the answer does not name the film box (no SOP instance UID)"
                                          : "the answer names no image box");
    }
    return true;
  }

  bool SetImageBox() {
    const int bits = TestPrintBits(request_);
    sGrayPicture builtIn;
    // The built-in picture is drawn only when the request brings none. ImageTime is set in this
    // case alone, because the time is burnt into that picture; a request without a time gets the
    // present one.
    if (!request_.Picture) {
      result_.ImageTime = LocalTimeText(request_.Time ? request_.Time : std::time(nullptr));
      builtIn = PictureOf(TestPrintImage(request_, result_.ImageTime));
    }
    const sGrayPicture& picture = request_.Picture ? *request_.Picture : builtIn;
    // Brings either picture to the depth sent. With 12 bits, 65535 of a 16-bit picture becomes
    // 4095, and 128 of an 8-bit one becomes (128 * 4095 + 127) / 255 = 2056.
    const std::vector<std::uint16_t> values = ScaledPixels(picture, bits);
    DcmDataset modification;
    modification.putAndInsertUint16(DCM_ImageBoxPosition, 1);
    DcmItem* pixels = nullptr;
    modification.findOrCreateSequenceItem(DCM_BasicGrayscaleImageSequence, pixels);
    if (pixels) {
      pixels->putAndInsertUint16(DCM_SamplesPerPixel, 1);
      pixels->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
      // Rows and Columns are 16-bit numbers in DICOM. The casts lose nothing, since
      // TestPrintProblem refuses a picture with more than 65535 on a side and the built-in one has
      // 1024.
      pixels->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(picture.Rows));
      pixels->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(picture.Columns));
      pixels->putAndInsertString(DCM_PixelAspectRatio, "1\\1");
      // 12-bit values travel in 16-bit words with the highest bit numbered 11, 8-bit values in
      // bytes with bit 7. The pixel data below must be inserted in the matching width.
      pixels->putAndInsertUint16(DCM_BitsAllocated, bits == 8 ? 8 : 16);
      pixels->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits));
      pixels->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits - 1));
      pixels->putAndInsertUint16(DCM_PixelRepresentation, 0);
      if (bits == 8) {
        const std::vector<Uint8> bytes(values.begin(), values.end());
        pixels->putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
      } else {
        pixels->putAndInsertUint16Array(DCM_PixelData, values.data(), static_cast<unsigned long>(values.size()));
      }
    }
    const std::string detail = std::to_string(picture.Columns) + " x " + std::to_string(picture.Rows) + " pixels, " +
                               std::to_string(bits) + " bits, MONOCHROME2, " +
                               (request_.Picture ? "picture '" + request_.PictureName + "'"
                                                 : "time on the picture " + result_.ImageTime);
    Uint16 status = 0;
    DcmDataset* answer = nullptr;
    const OFCondition cond = handler_.setRQ(UID_BasicGrayscaleImageBoxSOPClass, imageBoxUid_.c_str(), &modification,
                                            status, answer);
    delete answer;
    return Exchanged(eTestPrintStep::ImageBoxSet, cond, status, detail, TagsOf(modification));
  }

  bool PrintFilmBox() {
    Uint16 status = 0;
    DcmDataset* reply = nullptr;
    // Action type 1 of the film box class is the print. It names the one film box, not the
    // session, and carries no further attributes.
    const OFCondition cond =
        handler_.actionRQ(UID_BasicFilmBoxSOPClass, filmBoxUid_.c_str(), 1, nullptr, status, reply);
    delete reply;
    return Exchanged(eTestPrintStep::Print, cond, status, "print the film box", {});
  }

  // The result of Exchanged is dropped on purpose: the outcome has been decided before any delete
  // starts, so a failure here shows in its step only. If the exchange itself failed, alive_ is
  // cleared and the remaining tidying up is skipped.
  void Delete(eTestPrintStep step, const char* sopClass, const OFString& uid, const std::string& what) {
    Uint16 status = 0;
    const OFCondition cond = handler_.deleteRQ(sopClass, uid.c_str(), status);
    Exchanged(step, cond, status, what, {});
  }

  // No outcome is decided here, so a print stays printed even when the server does not confirm the
  // release. In that case the step says why and the association is aborted instead, which leaves
  // nothing open on this side.
  void Release() {
    const OFCondition cond = handler_.releaseAssociation();
    if (cond.good()) {
      Record(eTestPrintStep::Release, eStepState::Done, -1, std::string(), "the association was released");
      alive_ = false;
      return;
    }
    std::string why;
    if (wire_.TimedOut()) {
      why = wire_.TimeoutText();
    } else if (wire_.PeerClosed()) {
      why = "the server closed the connection instead of confirming the release";
    } else {
      why = std::string("the release was not confirmed (") + cond.text() + ")";
    }
    Record(eTestPrintStep::Release, wire_.Cancelled() ? eStepState::Cancelled : eStepState::NoAnswer, -1,
           std::string(), why);
    Abort();
  }

  const sTestPrintRequest& request_;
  const TestPrintProgress& progress_;
  sTestPrintResult& result_;
  eTestPrintStep step_ = eTestPrintStep::Association;
  bool decided_ = false;
  bool alive_ = false;  // an association is in place
  // Members are destroyed in reverse order, so handler_ goes first and can still use the wire for
  // its last abort. The two declarations must keep this order.
  DicomWire wire_;                   // outlives the handler's network
  DVPSPrintMessageHandler handler_;  // aborts a remaining association when destroyed
  // An empty UID means that there is nothing to refer to or to delete. Run and CreateFilmBox test
  // for that instead of keeping separate flags.
  OFString sessionUid_;
  OFString lutUid_;
  OFString filmBoxUid_;
  std::string imageBoxUid_;
};

// CLOSED also stands for an association the server aborted: EndingOf gives both the same state,
// and the step's detail tells them apart.
const char* StateWord(eStepState state) {
  switch (state) {
    case eStepState::Done: return "done";
    case eStepState::Warning: return "WARNING";
    case eStepState::Failed: return "REFUSED";
    case eStepState::NoAnswer: return "NO ANSWER";
    case eStepState::Closed: return "CLOSED";
    case eStepState::Cancelled: return "CANCELLED";
  }
  return "";
}

std::string StepLabel(const sTestPrintRequest& request, eTestPrintStep step) {
  return std::to_string(StepNumber(request, step)) + ", " + StepName(step);
}

}  // namespace

// Spelled exactly as they are sent, because the checks below compare letter by letter: "Blue Film"
// does not pass. TestPrintProblem repeats both lists in its messages, so a new term has to be
// added there too.
const char* const kMediumTerms[kMediumTermCount] = {"PAPER", "CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM",
                                                     "MAMMO BLUE FILM"};
const char* const kMagnificationTerms[kMagnificationTermCount] = {"REPLICATE", "BILINEAR", "CUBIC", "NONE"};

const char* MediumTermFor(int mediumType) { return mediumType == 1 ? "BLUE FILM" : "PAPER"; }

bool IsMediumTerm(const std::string& text) {
  return std::any_of(std::begin(kMediumTerms), std::end(kMediumTerms), [&](const char* t) { return text == t; });
}

bool IsMagnificationTerm(const std::string& text) {
  return std::any_of(std::begin(kMagnificationTerms), std::end(kMagnificationTerms),
                     [&](const char* t) { return text == t; });
}

const char* StepName(eTestPrintStep step) {
  switch (step) {
    case eTestPrintStep::Association: return "Association";
    case eTestPrintStep::PrinterGet: return "N-GET Printer";
    case eTestPrintStep::SessionCreate: return "N-CREATE Basic Film Session";
    case eTestPrintStep::LutCreate: return "N-CREATE Presentation LUT";
    case eTestPrintStep::FilmBoxCreate: return "N-CREATE Basic Film Box";
    case eTestPrintStep::ImageBoxSet: return "N-SET Basic Grayscale Image Box";
    case eTestPrintStep::Print: return "N-ACTION Print";
    case eTestPrintStep::SessionDelete: return "N-DELETE Basic Film Session";
    case eTestPrintStep::LutDelete: return "N-DELETE Presentation LUT";
    case eTestPrintStep::Release: return "Release";
  }
  return "";
}

// Walks the enumeration by number, so its values must run from 0 without gaps in the order in
// which Run takes the steps, with Release last. The condition for the LUT steps is the one Session
// uses, which keeps the plan and the actual run alike.
std::vector<eTestPrintStep> PlannedSteps(const sTestPrintRequest& request) {
  std::vector<eTestPrintStep> steps;
  for (int i = 0; i <= static_cast<int>(eTestPrintStep::Release); ++i) {
    const auto step = static_cast<eTestPrintStep>(i);
    if ((step == eTestPrintStep::LutCreate || step == eTestPrintStep::LutDelete) && !UsesPresentationLut(request)) {
      continue;
    }
    steps.push_back(step);
  }
  return steps;
}

// Counts from 1 within this request's own plan: without a Presentation LUT the steps behind its
// creation move down by one. A step that is not planned gives 0.
int StepNumber(const sTestPrintRequest& request, eTestPrintStep step) {
  const std::vector<eTestPrintStep> steps = PlannedSteps(request);
  const auto at = std::find(steps.begin(), steps.end(), step);
  return at == steps.end() ? 0 : static_cast<int>(at - steps.begin()) + 1;
}

// Joins two sources: the toolkit's text for the kind of message the step sends, and the print
// service's own text from PrintStatusText. When the toolkit does not know a code such as 0xB604,
// its text is replaced by "Warning: image demagnified to fit the image box"; when both know it,
// the print text follows in brackets. Association and release have no DIMSE status and add no
// toolkit text.
std::string StatusMeaning(eTestPrintStep step, int status) {
  const Uint16 code = static_cast<Uint16>(status);
  const char* toolkit = "";
  switch (step) {
    case eTestPrintStep::PrinterGet: toolkit = DU_ngetStatusString(code); break;
    case eTestPrintStep::SessionCreate:
    case eTestPrintStep::LutCreate:
    case eTestPrintStep::FilmBoxCreate: toolkit = DU_ncreateStatusString(code); break;
    case eTestPrintStep::ImageBoxSet: toolkit = DU_nsetStatusString(code); break;
    case eTestPrintStep::Print: toolkit = DU_nactionStatusString(code); break;
    case eTestPrintStep::SessionDelete:
    case eTestPrintStep::LutDelete: toolkit = DU_ndeleteStatusString(code); break;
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

// Counts every state other than done, not just warnings: a release that was never confirmed after
// a good print makes this true as well, and TestPrintSummary words its hint accordingly.
bool sTestPrintResult::HasWarnings() const {
  for (const sTestPrintStep& s : Steps) {
    if (s.State != eStepState::Done) return true;
  }
  return false;
}

// What is not set here, such as the host, the calling AE title, the lights and the picture, keeps
// the request's defaults. Nothing is checked yet; that is left to TestPrintProblem.
sTestPrintRequest TestPrintRequestFor(const sConfiguration& configuration, const sPrinter& printer) {
  sTestPrintRequest request;
  request.Port = configuration.Port;
  request.CalledAETitle = printer.PrinterAETitle;
  request.PrinterText = printer.PrinterAETitle;
  if (!printer.Description.empty()) request.PrinterText += " - " + printer.Description;
  request.Priority = configuration.Priority;
  request.MediumType = MediumTermFor(configuration.MediumType);
  request.Destination = configuration.Destination;
  request.FilmSizeID = configuration.Layout.PageSize;
  request.Orientation = configuration.Layout.Orientation;
  request.BorderDensity = configuration.Layout.BorderDensity;
  request.EmptyImageDensity = configuration.Layout.EmptyImageDensity;
  request.Trim = configuration.Layout.Trim;
  // DICOM's own film sizes are looked up before the configuration's paper list. When neither knows
  // the name, width and height keep their defaults, but the film size ID is still sent as it
  // stands.
  if (const sStandardPaperSize* film = FindDicomFilmSize(request.FilmSizeID)) {
    request.FilmWidthPt = film->Width;
    request.FilmHeightPt = film->Height;
  } else {
    const int paper = configuration.PaperSizes.FindByName(request.FilmSizeID);
    if (paper >= 0) {
      request.FilmWidthPt = configuration.PaperSizes.GetAt(paper).SizeX;
      request.FilmHeightPt = configuration.PaperSizes.GetAt(paper).SizeY;
    }
  }
  return request;
}

// Returns the first problem found, or an empty text when the print may start. Session relies on
// these checks and does not repeat them: words found for priority, destination and orientation,
// lights and picture sides that fit 16 bits, and a depth of 8 or 12. A check that is loosened here
// needs a look at the step that uses the value.
std::string TestPrintProblem(const sTestPrintRequest& request) {
  const std::string port = PortProblem(request.Port);
  if (!port.empty()) return port;
  if (request.CalledAETitle.empty()) return "the printer has no AE title";
  if (request.CalledAETitle.size() > 16) {
    return "the AE title " + Quoted(request.CalledAETitle) + " is longer than 16 characters";
  }
  const std::string calling = AETitleProblem(request.CallingAETitle);
  if (!calling.empty()) return "the calling AE title " + Quoted(request.CallingAETitle) + " " + calling;
  if (request.FilmSizeID.empty()) return "the STANDARD layout has no default page size";
  if (!WordAt(kPriorityWords, request.Priority)) return "the priority " + std::to_string(request.Priority) + " is unknown";
  if (!IsMediumTerm(request.MediumType)) {
    return "the medium type " + Quoted(request.MediumType) +
           " is none of DICOM's (PAPER, CLEAR FILM, BLUE FILM, MAMMO CLEAR FILM, MAMMO BLUE FILM)";
  }
  if (!WordAt(kDestinationWords, request.Destination)) {
    return "the film destination " + std::to_string(request.Destination) + " is unknown";
  }
  if (!WordAt(kOrientationWords, request.Orientation)) {
    return "the orientation " + std::to_string(request.Orientation) + " is unknown";
  }
  if (!request.Magnification.empty() && !IsMagnificationTerm(request.Magnification)) {
    return "the magnification " + Quoted(request.Magnification) + " is none of DICOM's (REPLICATE, BILINEAR, CUBIC, NONE)";
  }
  if (request.Bits != 0 && request.Bits != 8 && request.Bits != 12) {
    return "a picture has 8 or 12 bits a pixel, not " + std::to_string(request.Bits);
  }
  const struct {
    const char* what;
    int value;
  } lights[] = {{"illumination", request.Illumination}, {"reflected ambient light", request.ReflectedAmbientLight}};
  for (const auto& light : lights) {
    // -1 means that the light is not sent, while 0 is a real value and is. The upper end is what
    // the 16-bit attribute holds.
    if (light.value < -1 || light.value > 65535) {
      return std::string("the ") + light.what + " " + std::to_string(light.value) +
             " is outside 0 to 65535 cd/m2";
    }
  }
  if (request.Picture) {
    const sGrayPicture& picture = *request.Picture;
    if (picture.Columns < 1 || picture.Rows < 1 || picture.Columns > 65535 || picture.Rows > 65535) {
      return "the picture has no pixels a DICOM image box can carry";
    }
    const bool landscape = request.Orientation == 1;
    const long long width = landscape ? request.FilmHeightPt : request.FilmWidthPt;
    const long long height = landscape ? request.FilmWidthPt : request.FilmHeightPt;
    // Film sizes are in points, 72 to the inch. A portrait film of 576 x 720 points holds 576 *
    // 600 / 72 = 4800 by 6000 pixels; in landscape the sides are swapped first, so the same film
    // takes 6000 by 4800.
    const long long columns = width * kPictureDpiMax / 72, rows = height * kPictureDpiMax / 72;
    // A film whose size is not known has no positive width and height here and sets no limit to
    // the picture.
    if (width > 0 && height > 0 && (picture.Columns > columns || picture.Rows > rows)) {
      return "the picture '" + request.PictureName + "' (" + std::to_string(picture.Columns) + " x " +
             std::to_string(picture.Rows) + " pixels) is too large for the film " + Quoted(request.FilmSizeID) +
             ", which holds at most " + std::to_string(columns) + " x " + std::to_string(rows) + " pixels at " +
             std::to_string(kPictureDpiMax) + " dpi";
    }
  }
  return std::string();
}

sTestImage TestPrintImage(const sTestPrintRequest& request, const std::string& time) {
  return MakeTestImage(request.PrinterText, time);
}

// An explicit 8 or 12 wins, so a 16-bit picture can also be sent with 8 bits. Otherwise a 16-bit
// picture goes out with 12, and an 8-bit one or the built-in picture with 8.
int TestPrintBits(const sTestPrintRequest& request) {
  if (request.Bits == 8 || request.Bits == 12) return request.Bits;
  return request.Picture && request.Picture->Depth == 16 ? 12 : 8;
}

// Runs on the calling thread until the last step has ended. A request with a problem returns
// before any connection is made, with no steps and no time measured; otherwise Reason is empty at
// this point and Decide fills it in.
sTestPrintResult RunTestPrint(const sTestPrintRequest& request, const TestPrintProgress& progress) {
  sTestPrintResult result;
  const Clock::time_point start = Clock::now();
  result.Reason = TestPrintProblem(request);
  if (!result.Reason.empty()) {
    result.Outcome = eTestPrintOutcome::NotStarted;
    return result;
  }
  // The handler's own log lines say what the step list says.
  OFLog::getLogger("dcmtk.dcmpstat").setLogLevel(OFLogger::ERROR_LOG_LEVEL);
  {
    // The inner block destroys the session, and with it the handler and any association still
    // open, before the elapsed time is taken.
    Session session(request, progress, result);
    session.Run();
  }
  result.ElapsedMs = MsSince(start);
  return result;
}

// The numbers come from the plan, not from the position in the list: after a refusal in the middle
// they jump to the deletes and the release. A status of 0 is printed as 0x0000, and a step without
// one, such as the release, shows just its state and detail.
std::vector<std::string> FormatTestPrintSteps(const sTestPrintRequest& request, const sTestPrintResult& result) {
  std::vector<std::string> lines;
  for (const sTestPrintStep& s : result.Steps) {
    std::string line = std::to_string(StepNumber(request, s.Step)) + ". " + StepName(s.Step) + ": " + StateWord(s.State);
    if (s.Status >= 0) line += ", status " + Hex4(s.Status) + " (" + s.StatusMeaning + ")";
    if (!s.Detail.empty()) line += " - " + s.Detail;
    lines.push_back(line);
  }
  return lines;
}

std::string TestPrintSummary(const sTestPrintRequest& request, const sTestPrintResult& result) {
  const std::string what = "The DICOM test print to " + Quoted(request.CalledAETitle) + " on " + request.Host +
                           ", port " + std::to_string(request.Port);
  const std::string step = StepLabel(request, result.FailedStep);
  switch (result.Outcome) {
    case eTestPrintOutcome::Printed:
      return what + " was printed." +
             (result.HasWarnings() ? " The server answered some steps with warnings or not at all; see below." : "");
    case eTestPrintOutcome::Refused:
      return what + " was refused at step " + step + ": " + result.Reason + ".";
    case eTestPrintOutcome::NoAnswer:
      return what + " got no answer at step " + step + ": " + result.Reason + ".";
    case eTestPrintOutcome::Closed:
      // The reason is left out here because it would only say again that the server closed the
      // connection; an abort has details worth showing.
      return what + ": the server closed the connection at step " + step + ".";
    case eTestPrintOutcome::Aborted:
      return what + ": the server aborted the association at step " + step + " (" + result.Reason + ").";
    case eTestPrintOutcome::Cancelled:
      return what + " was cancelled at step " + step + ".";
    case eTestPrintOutcome::NotStarted:
      return what + " was not sent: " + result.Reason + ".";
  }
  return std::string();
}

}  // namespace kelvaro::dicomprint

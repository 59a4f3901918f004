// Where a calibrated graduation file came from, kept in the file itself: comment lines after its
// key points ("# calibrated ...", "# measured ...", "# note: ..."), which the graduation file's
// reader ignores, so that the file stays what the print server and Lumetra read. No Qt here.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/curve/curve.h"

namespace lumetra {

struct CalibrationProvenance {
  std::string calibratedAt;  // local time, "YYYY-MM-DD HH:MM"
  std::string measuredAt;    // when the densities were measured, the same way; "" unknown
  std::string measurements;  // the measurement file's path, or what else they came from
  std::string note;          // the user's; several lines allowed
};

// The comment lines for a calibration result and where it came from: each starts with "# " and
// ends with CR LF, as the file's other lines; control characters of the note become spaces and
// its lines one comment line each.
std::string ProvenanceLines(const CalibrationResult& result, double illumination, double ambient,
                            const CalibrationProvenance& provenance);

// The comment lines of a graduation file's text that follow its key points (their text after
// "# "), in file order.
std::vector<std::string> GraduationComments(std::string_view text);

// The time now in local time, "YYYY-MM-DD HH:MM"; and a file's modification time the same way
// ("" when it cannot be read).
std::string LocalMinuteNow();
std::string FileModifiedMinute(const std::string& path);

// Times as records keep them. The time now, in UTC, "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcNow();
// Reads a time as typed: "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DDTHH:MM[:SS]" in local time,
// or the same with a final "Z" in UTC; gives it in UTC as above. False for anything else or a
// date that does not exist.
bool ParseTime(const std::string& text, std::string& utc);
// The seconds since 1970 of a stored UTC time; false for a text that is none.
bool UtcSeconds(const std::string& utc, std::time_t& seconds);
// A stored UTC time in local time, "YYYY-MM-DD HH:MM".
std::string LocalTime(const std::string& utc);

}  // namespace lumetra

// Graduation file: one curve's 256 table values followed by its key points.
// No Qt here. Neither function shows a message; the caller reports failures.
#pragma once

#include <string>
#include <string_view>

#include "lumetra/curve/curve.h"

// The marker line between the table and the key points, as written (without its line end).
constexpr const char* kGraduationMarker = "# key points";

// Writes the curve to path, every line ending with CR LF, through the programs' one atomic
// replace (platform/replace_file.h): the file at path is replaced only once the whole text is on
// disk, keeps its owner, group and mode, and a symbolic link there stays one. False when path is
// empty, the file cannot be written (it is then as it was) or Table does not hold 256 entries (the
// file then holds the key points only).
bool SaveGraduationFile(const CCurve& curve, const std::string& path);

// Reads the file at path into curve (lines end with LF or CR LF). False, with the curve
// unchanged, when path is empty, the file cannot be opened or read, or fewer than 256
// acceptable table values are found.
bool LoadGraduationFile(CCurve& curve, const std::string& path);

// The text SaveGraduationFile writes for the curve: the 256 table lines (only when Table
// holds 256 entries), the marker line and one line per key point, each ending with CR LF.
std::string FormatGraduationText(const CCurve& curve);

// The line parsing of LoadGraduationFile on the file's text in memory (steps 3 to 7 of the
// design): true and the curve's Table and KeyPoints replaced when exactly 256 table values
// were kept; otherwise false and the curve unchanged.
bool ParseGraduationText(CCurve& curve, std::string_view text);

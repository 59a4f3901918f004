// lumetra-calibrate --conformance: judges a measurement file against the grayscale standard
// instead of calibrating. No Qt here.
#pragma once

#include <optional>

namespace lumetra {

// The lines of the usage text that describe --conformance and its options.
extern const char* const kConformanceUsage;

// Runs `lumetra-calibrate --conformance MEASUREMENTS [--json] [--tolerance PERCENT]
// [--levels standard|measured|LIST] [--illumination L0] [--ambient La]` when argv holds
// --conformance: the program's exit status (0 conforms, 1 does not, 2 usage error or a
// measurement that cannot be judged). Nothing (and nothing printed) when it does not.
std::optional<int> RunConformanceOption(int argc, char** argv);

}  // namespace lumetra

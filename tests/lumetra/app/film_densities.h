// A film printer's densities at the Calibrate dialog's density rows (the printed target's 32
// P-values, level 0 darkest), as typed off a measured target.
#pragma once

#include <string>
#include <vector>

namespace lumetra_test {

inline const std::vector<std::string> kFilm = {
    "3.05", "2.94", "2.81", "2.64", "2.5",  "2.36", "2.22", "2.08", "1.96", "1.83", "1.72",
    "1.61", "1.49", "1.39", "1.29", "1.18", "1.08", "1",    "0.91", "0.83", "0.75", "0.68",
    "0.61", "0.55", "0.49", "0.43", "0.39", "0.34", "0.3",  "0.26", "0.23", "0.21"};

}  // namespace lumetra_test

// kelvaroctl: Kelvaro on the command line, for the server room. Reads, checks and changes the
// print server's configuration file with the same model, reader, writer, checks and texts as the
// window, and runs the server and printer tests. No Qt.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kelvaro::cli {

// Runs one command line (the arguments after the program's name) and returns the exit status:
// 0 done, 1 the command's check or test failed, 2 a usage error, a refused key or value, or a
// file that cannot be read. Results go to out, each error as one line to err.
int RunKelvaroctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvaro::cli

// kelvaroctl: Kelvaro on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "kelvaro/cli/kelvaroctl.h"
#include "platform/file_io.h"

int main(int argc, char** argv) {
  platform::FailWritesBeyondTheFileSizeLimit();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = kelvaro::cli::RunKelvaroctl(args, std::cout, std::cerr);
  // Output that could not be written (a full disk, a closed pipe) is a failure too.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "kelvaroctl: the output could not be written\n";
    if (status == 0) status = 1;
  }
  return status;
}

// The DICOM toolkit's own print service (dcmprscp, from the dcmtk package) for tests: started on
// a free port on loopback with a configuration the test describes, its database in a temporary
// folder, stopped when the object goes. What it stored is read back with the toolkit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

// Waits until something listens for TCP connections on the port (read from /proc/net/tcp and
// tcp6, without connecting); false when nothing does within the timeout.
bool AwaitListening(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A port on 127.0.0.1 where connections are accepted (by the kernel's backlog) and never
// answered: a server that hangs.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct sPrinterSetup {
  std::string AETitle = "LASER1";
  std::string FilmSizes = "8INX10IN\\14INX17IN\\A4";  // the film size IDs it accepts
  std::string MediumTypes = "PAPER\\FILM\\BLUE FILM";
  std::string Destinations = "MAGAZINE\\PROCESSOR";
  std::string BorderDensities = "BLACK\\WHITE\\150";
  std::string EmptyImageDensities = "BLACK\\WHITE\\20";
};

// One film box as the service stored it (a Stored Print object) and its image (a Hardcopy
// Grayscale Image object).
struct sStoredFilmBox {
  std::string FilmSizeID, FilmOrientation, BorderDensity, EmptyImageDensity, Trim, ImageDisplayFormat;
};
struct sStoredImage {
  int Rows = 0, Columns = 0, BitsAllocated = 0;
  std::vector<std::uint8_t> Pixels;
};

class PrintService {
 public:
  explicit PrintService(const sPrinterSetup& setup = sPrinterSetup());
  ~PrintService();
  PrintService(const PrintService&) = delete;
  PrintService& operator=(const PrintService&) = delete;

  // False (with the service's output in why) when it did not come up.
  bool Start(std::string& why);
  int port() const { return port_; }

  // Everything the service stored so far, read from its database folder.
  std::vector<sStoredFilmBox> FilmBoxes() const;
  std::vector<sStoredImage> Images() const;

 private:
  sPrinterSetup setup_;
  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace kvtest

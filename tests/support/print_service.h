// The DICOM toolkit's own print service (dcmprscp, from the dcmtk package) for tests: started on
// a free port on loopback with a configuration the test describes, its database in a temporary
// folder, stopped when the object goes. What it stored is read back with the toolkit, what it
// received and how each association ended from its log (verbose, with every DIMSE message dumped).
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
  std::string MediumTypes = "PAPER\\CLEAR FILM\\BLUE FILM";
  std::string Destinations = "MAGAZINE\\PROCESSOR";
  std::string Magnifications = "REPLICATE\\BILINEAR\\CUBIC\\NONE";  // the first is its default
  std::string BorderDensities = "BLACK\\WHITE\\150";
  std::string EmptyImageDensities = "BLACK\\WHITE\\20";
};

// A film-only service: clear and blue film, REPLICATE (its default) and NONE, two film sizes.
sPrinterSetup FilmOnlySetup();

// One film box as the service stored it (a Stored Print object) and its image (a Hardcopy
// Grayscale Image object).
struct sStoredFilmBox {
  std::string FilmSizeID, FilmOrientation, BorderDensity, EmptyImageDensity, Trim, ImageDisplayFormat;
  std::string MagnificationType, Illumination, ReflectedAmbientLight, PresentationLutShape;
};
struct sStoredImage {
  int Rows = 0, Columns = 0, BitsAllocated = 0, BitsStored = 0;
  std::vector<std::uint8_t> Pixels;   // BitsAllocated 8
  std::vector<std::uint16_t> Words;   // BitsAllocated 16
};

// One of the toolkit's services (dcmprscp, storescp, dcmqrscp) on a free port on 127.0.0.1, its
// files in a temporary folder, its output in its log; killed when the object goes.
class ToolkitService {
 public:
  explicit ToolkitService(const std::string& prefix);
  ~ToolkitService();
  ToolkitService(const ToolkitService&) = delete;
  ToolkitService& operator=(const ToolkitService&) = delete;

  // Runs the program (found on the PATH) with args and waits until it listens on port(); false
  // (with its output in why) when it does not.
  bool Run(const std::string& program, const std::vector<std::string>& args, std::string& why);
  int port() const { return port_; }
  const std::string& dir() const { return dir_.path(); }

  // The service's log so far.
  std::string Log() const;
  // How each association ended, in order: "Release" or "Aborted" (from the log).
  std::vector<std::string> AssociationEnds() const;
  // The log's warnings and errors from the first association on ("W: ...", "E: ...").
  std::vector<std::string> Complaints() const;

 protected:
  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

class PrintService : public ToolkitService {
 public:
  explicit PrintService(const sPrinterSetup& setup = sPrinterSetup());

  // False (with the service's output in why) when it did not come up.
  bool Start(std::string& why);

  // Everything the service stored so far, read from its database folder.
  std::vector<sStoredFilmBox> FilmBoxes() const;
  std::vector<sStoredImage> Images() const;

  // The values of the attribute tag ("(2000,0030)") in every request the service received, in
  // order, as its log shows them ("BLUE FILM"); its answers are not counted.
  std::vector<std::string> Received(const std::string& tag) const;

 private:
  sPrinterSetup setup_;
};

}  // namespace kvtest

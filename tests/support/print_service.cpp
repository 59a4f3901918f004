/*
 * Runs DICOM toolkit servers as child processes on a loopback port and reads back what they did.
 * Start writes the configuration and hands over to Run, which forks, executes the program with its
 * output sent to a log file, and polls the kernel's TCP tables until the port is open. Afterwards
 * there are two sources of results: the objects in the database folder and the text of the log.
 * Both are read again on each query, so a result shows only what had been written by that moment.
 */
#include "tests/support/print_service.h"

// The toolkit's configuration header comes first.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/find_program.h"

namespace kvtest {

namespace fs = std::filesystem;

// Binding to port 0 lets the kernel pick a port, which getsockname then reads back. Nothing is
// thrown on failure: port_ just stays 0. There is no accept call, so connections are completed by
// the kernel alone, within the backlog of 4.
SilentListener::SilentListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port_ = ntohs(address.sin_port);
  }
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// A listening socket on the port in one of the kernel's TCP tables: the local address ends in
// ":PPPP" (hexadecimal) and the state is 0A (LISTEN).
bool ListedAsListening(const char* table, int port) {
  std::ifstream in(table);
  char suffix[8];
  // Port 8080 gives ":1F90": five characters and the terminator, which fit the buffer of 8.
  std::snprintf(suffix, sizeof suffix, ":%04X", port);
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // The size test keeps local.size() - 5 from wrapping around on a short or missing field.
    // "0100007F:1F90" with state 0A matches port 8080; the address part is not compared.
    if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, suffix) == 0) return true;
  }
  return false;
}

// Several values come back as one string joined by backslashes. OFTrue also searches nested
// sequences, and a missing element leaves the result empty.
std::string Text(DcmItem& item, const DcmTagKey& tag) {
  OFString value;
  item.findAndGetOFStringArray(tag, value, OFTrue);
  return value.c_str();
}

// The objects in the service's database folder with the given SOP class.
template <class Visit>
void ForEachStored(const std::string& folder, const char* sopClass, Visit visit) {
  // With an error code, a missing or unreadable folder yields the end iterator, so nothing is
  // visited and nothing is thrown. Objects come in directory order, which need not be the order in
  // which they were stored.
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (!it->is_regular_file(ignored)) continue;
    // DICOM files only (the database keeps its index beside them): "DICM" after the preamble.
    std::ifstream probe(it->path(), std::ios::binary);
    // 128 bytes of preamble and the 4 of the marker; a shorter file fails the read and is skipped.
    char magic[132] = {};
    if (!probe.read(magic, sizeof magic) || std::string(magic + 128, 4) != "DICM") continue;
    DcmFileFormat file;
    if (file.loadFile(it->path().c_str()).bad()) continue;
    // The dataset belongs to file and dies with this iteration, so visit must copy whatever it
    // wants to keep.
    DcmDataset& data = *file.getDataset();
    if (Text(data, DCM_SOPClassUID) == sopClass) visit(data);
  }
}

}  // namespace

// The tables are checked before the clock, so even a zero timeout gets one look. Both are needed
// because a server listening on an IPv6 socket shows up only in tcp6.
bool AwaitListening(int port, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (ListedAsListening("/proc/net/tcp", port) || ListedAsListening("/proc/net/tcp6", port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The port is only chosen here, not held open. The program given to Run has to be told about it
// through its arguments or configuration, since Run waits for exactly this port.
ToolkitService::ToolkitService(const std::string& prefix) : dir_(prefix), port_(FreeLoopbackPort()) {}

ToolkitService::~ToolkitService() {
  // The guard matters: pid_ is -1 before Run and after a failed fork, and kill(-1) would signal
  // every process the user may signal. Waiting reaps the child, and as this body runs before dir_
  // is destroyed, the service is gone before its folder is removed.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

bool ToolkitService::Run(const std::string& name, const std::vector<std::string>& args, std::string& why) {
  const std::string log = dir_ / "service.log";
  // Found and prepared before the fork: the child only makes calls that are safe after a fork.
  const std::string program = FindProgram(name);
  if (program.empty()) {
    why = name + " is not installed (package dcmtk)";
    return false;
  }
  std::vector<std::string> words{name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into words, so they are taken only once it is complete; adding a word later
  // could move the strings. execv needs the null pointer at the end.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The service ends with the test even when the test dies.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Both streams share this one open file and its offset, so they do not overwrite each other.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (pid_ < 0) {
    why = "cannot fork for " + name;
    return false;
  }
  // A failed exec is noticed here too: the child exits with 127, the port never opens, and the
  // wait runs to its full timeout. pid_ is kept, so the destructor still cleans up.
  if (!AwaitListening(port_)) {
    why = name + " does not listen on port " + std::to_string(port_) + ":\n" + Log();
    return false;
  }
  return true;
}

std::string ToolkitService::Log() const {
  std::error_code ignored;
  return fs::exists(dir_ / "service.log", ignored) ? ReadFile(dir_ / "service.log") : std::string();
}

PrintService::PrintService(const sPrinterSetup& setup) : ToolkitService("kv-prscp-"), setup_(setup) {}

bool PrintService::Start(std::string& why) {
  fs::create_directories(dir_ / "db");
  WriteFile(dir_ / "dcmprscp.cfg",
            "[[GENERAL]]\n"
            "[DATABASE]\n"
            "Directory = " + (dir_ / "db") + "\n"
            "[[COMMUNICATION]]\n"
            "[TESTPRINTER]\n"
            "Type = LOCALPRINTER\n"
            "Aetitle = " + setup_.AETitle + "\n"
            "Description = Test printer\n"
            "Hostname = localhost\n"
            "Port = " + std::to_string(port_) + "\n"
            "DisplayFormat = 1,1\n"
            "FilmSizeID = " + setup_.FilmSizes + "\n"
            "MediumType = " + setup_.MediumTypes + "\n"
            "FilmDestination = " + setup_.Destinations + "\n"
            "MagnificationType = " + setup_.Magnifications + "\n"
            "BorderDensity = " + setup_.BorderDensities + "\n"
            "EmptyImageDensity = " + setup_.EmptyImageDensities + "\n"
            "MaxDensity = 320\n"
            "MinDensity = 20\n"
            "SupportsTrim = true\n"
            "Supports12Bit = true\n"
            "SupportsPresentationLUT = true\n");
  // The queries depend on these switches: Received parses the messages that --dump writes to the
  // log.
  return Run("dcmprscp", {"--verbose", "--dump", "--config", dir_ / "dcmprscp.cfg"}, why);
}

std::vector<sStoredFilmBox> PrintService::FilmBoxes() const {
  std::vector<sStoredFilmBox> boxes;
  ForEachStored(dir_ / "db", UID_RETIRED_StoredPrintStorage, [&](DcmDataset& data) {
    sStoredFilmBox box;
    box.FilmSizeID = Text(data, DCM_FilmSizeID);
    box.FilmOrientation = Text(data, DCM_FilmOrientation);
    box.BorderDensity = Text(data, DCM_BorderDensity);
    box.EmptyImageDensity = Text(data, DCM_EmptyImageDensity);
    box.Trim = Text(data, DCM_Trim);
    box.ImageDisplayFormat = Text(data, DCM_ImageDisplayFormat);
    box.MagnificationType = Text(data, DCM_MagnificationType);
    box.Illumination = Text(data, DCM_Illumination);
    box.ReflectedAmbientLight = Text(data, DCM_ReflectedAmbientLight);
    box.PresentationLutShape = Text(data, DCM_PresentationLUTShape);
    boxes.push_back(box);
  });
  return boxes;
}

std::vector<sStoredImage> PrintService::Images() const {
  std::vector<sStoredImage> images;
  ForEachStored(dir_ / "db", UID_RETIRED_HardcopyGrayscaleImageStorage, [&](DcmDataset& data) {
    sStoredImage image;
    // Reused for each element; a field whose element is missing keeps its default of 0.
    Uint16 value = 0;
    if (data.findAndGetUint16(DCM_Rows, value).good()) image.Rows = value;
    if (data.findAndGetUint16(DCM_Columns, value).good()) image.Columns = value;
    if (data.findAndGetUint16(DCM_BitsAllocated, value).good()) image.BitsAllocated = value;
    if (data.findAndGetUint16(DCM_BitsStored, value).good()) image.BitsStored = value;
    unsigned long count = 0;
    // BitsAllocated has to be read before this point, as it decides which of the two vectors is
    // filled. The array pointers lead into the dataset, hence the copies.
    if (image.BitsAllocated == 16) {
      const Uint16* words = nullptr;
      if (data.findAndGetUint16Array(DCM_PixelData, words, &count).good() && words) {
        image.Words.assign(words, words + count);
      }
    } else {
      const Uint8* pixels = nullptr;
      if (data.findAndGetUint8Array(DCM_PixelData, pixels, &count).good() && pixels) {
        image.Pixels.assign(pixels, pixels + count);
      }
    }
    images.push_back(image);
  });
  return images;
}

namespace {

// A final newline adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> PrintService::Received(const std::string& tag) const {
  // A dumped element: "D: (2000,0030) CS [BLUE FILM]   #  10, 1 MediumType", nested ones indented.
  std::string lower = tag;
  // The dump writes hexadecimal digits in lower case, so "(2010,015E)" must become "(2010,015e)"
  // to be found.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> values;
  bool incoming = false;  // within a dumped request ("INCOMING DIMSE MESSAGE" to "END DIMSE MESSAGE")
  for (const std::string& line : Lines(Log())) {
    if (line.find("INCOMING DIMSE MESSAGE") != std::string::npos) incoming = true;
    if (line.find("OUTGOING DIMSE MESSAGE") != std::string::npos || line.find("END DIMSE MESSAGE") != std::string::npos) {
      incoming = false;
    }
    const std::size_t at = line.find(lower);
    if (!incoming || line.rfind("D: ", 0) != 0 || at == std::string::npos) continue;
    const std::size_t open = line.find(" [", at), hash = line.find(" #", at);
    // A bracket counts only before the " #" that starts the trailing remark; without a remark,
    // hash is npos and any bracket qualifies. In the sample line above, open is 17 and "] " is at
    // 28, so 28 - 17 - 2 = 9 characters are taken from 19: "BLUE FILM".
    if (open != std::string::npos && open < hash) {
      values.push_back(line.substr(open + 2, line.find("] ", open) - open - 2));
    } else if (hash != std::string::npos) {
      // A number: "(2010,015e) US 2000   # ..."; the VR and the value follow the tag.
      std::istringstream fields(line.substr(at + lower.size()));
      std::string vr, value;
      fields >> vr >> value;
      values.push_back(value);
    }
  }
  return values;
}

std::vector<std::string> ToolkitService::AssociationEnds() const {
  std::vector<std::string> ends;
  for (const std::string& line : Lines(Log())) {
    if (line.rfind("I: Association Release", 0) == 0) ends.push_back("Release");
    if (line.find("Association Aborted") != std::string::npos) ends.push_back("Aborted");
  }
  return ends;
}

// Lines before the first received association are dropped, so start-up warnings do not count.
// Fatal lines ("F: ") are collected along with warnings and errors.
std::vector<std::string> ToolkitService::Complaints() const {
  std::vector<std::string> complaints;
  bool started = false;
  for (const std::string& line : Lines(Log())) {
    if (!started) {
      started = line.rfind("I: Association Received", 0) == 0;
      if (!started) continue;
    }
    if (line.rfind("W: ", 0) == 0 || line.rfind("E: ", 0) == 0 || line.rfind("F: ", 0) == 0) complaints.push_back(line);
  }
  return complaints;
}

// Fields not set here keep the defaults of sPrinterSetup, among them the AE title and the
// destinations.
sPrinterSetup FilmOnlySetup() {
  sPrinterSetup setup;
  setup.FilmSizes = "8INX10IN\\14INX17IN";
  setup.MediumTypes = "CLEAR FILM\\BLUE FILM";
  setup.Magnifications = "REPLICATE\\NONE";
  return setup;
}

}  // namespace kvtest

/*
 * Gives the configuration tests a fixed model to compare with, a text form of a model and a way to
 * run other programs. The text form walks the key tables of config_schema.h, so it covers the keys
 * listed there and needs no change here when a table gains one of the same kinds. Child processes
 * are run to their end with their standard output collected. The functions share no state and can
 * be called in any order.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kelvaro/config/config_schema.h"

namespace kvtest {

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
// Any error, such as a folder that may not be searched, gives false.
bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The macro is fixed when the test is compiled; the environment is not asked at run time.
std::string HelperPath() { return KV_CONFIG_TEST_HELPER; }

namespace {

// Printable ASCII stays as it is, except the backslash and the quote, which become \x5C and \x22,
// so an escape in the output cannot be mistaken for text. The byte 0xFC comes out as \xFC.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  // Unsigned, because a negative char would be printed as \xFFFFFFFC.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    }
  }
  return out + "\"";
}

}  // namespace

namespace {

// The value a key names in the model, not as the writer writes it: reals with all their digits,
// texts with their bytes escaped, switches as 0 or 1.
template <class Record>
void DescribeKeys(std::ostringstream& o, const std::vector<kelvaro::config::sKey<Record>>& keys, const Record& record,
                  const char* separator) {
  for (const kelvaro::config::sKey<Record>& key : keys) {
    // Field takes a record it could change, hence the cast; the record is only read here.
    const kelvaro::config::sFieldRef field = key.Field(const_cast<Record&>(record));
    o << key.Name << "=";
    // The members of field are pointers, and those that are null are skipped.
    if (field.Text) o << Quote(*field.Text);
    if (field.Switch) o << *field.Switch;
    if (field.Number) o << *field.Number;
    if (field.Real) o << *field.Real;
    o << separator;
  }
}

// Record is deduced from the key table, so the list must hold records of that type. An empty list
// writes nothing.
template <class List, class Record>
void DescribeList(std::ostringstream& o, const char* name, const List& list,
                  const std::vector<kelvaro::config::sKey<Record>>& keys) {
  int n = 0;
  for (const Record& record : list) {
    o << name << "[" << n++ << "]: ";
    DescribeKeys(o, keys, record, " ");
    o << "\n";
  }
}

}  // namespace

std::string Describe(const sConfiguration& c) {
  std::ostringstream o;
  // 17 significant digits tell any two doubles apart; the default of 6 would hide small
  // differences.
  o.precision(17);
  DescribeKeys(o, kelvaro::config::SettingKeys(), c, "\n");
  DescribeList(o, "Printers", c.Printers, kelvaro::config::PrinterKeys());
  DescribeList(o, "PaperSizes", c.PaperSizes, kelvaro::config::PaperKeys());
  DescribeList(o, "Headers", c.Headers, kelvaro::config::HeaderKeys());
  return o.str();
}

// {"a", "b"} with "\r\n" gives "a\r\nb\r\n"; no lines give an empty text.
std::string Lines(const std::vector<std::string>& lines, const std::string& eol) {
  std::string out;
  for (const std::string& line : lines) out += line + eol;
  return out;
}

sConfiguration SeveralModel() {
  sConfiguration c;
  c.SuppressPrinting = true;
  c.DeleteJobFile = false;
  c.Asynchronous = false;
  c.Printer = 99;  // never written: the writer counts the entries

  sPrinter p1;
  p1.Description = "Ward 3 laser";
  p1.PrinterAETitle = "LASER1";
  p1.PrinterAddress = "192.168.1.20";
  p1.PrinterQueue = "lp";
  p1.UseGrayGraduation = true;
  p1.GrayGraduationFile = "C:\\Curves\\gray.grd";
  c.Printers.AddTail(p1);

  sPrinter p2;
  // The escape ends at the r, which is no hex digit.
  p2.Description = "Farbdrucker B\xFCro";  // Windows-1252 u umlaut
  p2.PrinterAETitle = "COLOR";
  p2.PrinterAddress = "printhost.example";
  p2.PrinterQueue = "color";
  p2.UseColorGraduation = true;
  p2.ColorGraduationFile = "/srv/curves/color.grd";
  p2.UseRedGraduation = true;
  p2.RedGraduationFile = "red.grd";
  p2.UseGreenGraduation = true;
  p2.GreenGraduationFile = "green.grd";
  p2.UseBlueGraduation = true;
  p2.BlueGraduationFile = "blue.grd";
  c.Printers.AddTail(p2);

  // Sets no description and no graduation, so those fields keep the defaults of sPrinter.
  sPrinter p3;
  p3.PrinterAETitle = "SPARE";
  p3.PrinterAddress = "localhost";
  p3.PrinterQueue = "queue";
  c.Printers.AddTail(p3);

  sPaper a4;
  a4.Name = "A4";
  a4.Description = "A4 portrait";
  a4.PaperLabel = "A4";
  a4.HeaderName = "LOGO";
  a4.SizeX = 595;
  a4.SizeY = 842;
  a4.SkipX = 10;
  a4.SkipY = 12;
  a4.OffsetX = 0;
  // Negative, so that the sign has to survive writing and reading.
  a4.OffsetY = -5;
  c.PaperSizes.AddTail(a4);

  sPaper film;
  film.Name = "14INX17IN";
  film.Description = "Film 14 x 17 inch";
  // 72 units to the inch: 14 * 72 = 1008 and 17 * 72 = 1224.
  film.SizeX = 1008;
  film.SizeY = 1224;
  film.OffsetX = 3;
  film.OffsetY = 4;
  c.PaperSizes.AddTail(film);

  sHeader logo;
  // The name that the A4 paper gives as its HeaderName.
  logo.Name = "LOGO";
  logo.IncludeFile = "C:\\Logos\\clinic.bmp";
  c.Headers.AddTail(logo);
  sHeader euro;
  euro.Name = "EURO";
  // An e after \x80 would be read as a further hex digit of the escape.
  euro.IncludeFile = "/logos/\x80uro.bmp";  // Windows-1252 euro sign
  c.Headers.AddTail(euro);

  c.PrinterName = "Print Server 1";
  c.Manufacturer = "Other";  // never written
  c.UseCMYK = true;
  c.SupportsColorImage = false;
  c.BasicGrayscaleMetaSOPClass = false;
  c.BasicColorMetaSOPClass = true;
  c.Annotation = true;
  c.PrintJob = true;
  c.LenientMode = false;
  c.IgnoreMagnificationType = false;
  c.IgnoreConfigurationInformation = true;
  c.IgnoreAnnotationFormat = false;
  c.SkipImagePixel = false;
  c.Copies = 3;
  c.Priority = 2;
  c.MediumType = 1;
  c.Destination = 1;
  c.Label = "Session";
  c.Port = 5104;
  c.ServerAETitle = "KVSRV";
  c.CheckAETitles = true;
  c.IncludeLabel = true;
  c.LabelSize = 10;
  c.PositionX = -20;
  c.PositionY = 800;
  // The value itself holds " = ", which also stands between key and value in the file.
  c.Text = "St. Mary's Hospital = Radiology";
  c.Layout.Description = "Layout for film";
  c.Layout.TrimWidth = 2.5;
  c.Layout.ImageDistance = 0.0;
  c.Layout.Orientation = 1;
  c.Layout.PageSize = "A4";
  c.Layout.Trim = true;
  c.Layout.BorderDensity = "BLACK";
  c.Layout.EmptyImageDensity = "128";
  return c;
}

ProcessResult Run(const std::vector<std::string>& argv) {
  ProcessResult result;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which outlive the call; execvp wants the list
  // ended by a null pointer.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return result;
  }
  // A program that cannot be executed ends the child with 127, so the caller sees started true and
  // exitCode 127. _exit keeps the child from writing out stdio buffers copied from the parent.
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  for (;;) {
    // Reads to the end before waiting: a child that fills the pipe would otherwise block while the
    // parent waits for it. The end comes only when every write end is closed, which is why the
    // parent closed its own.
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.started = true;
  // WEXITSTATUS means something only after a normal exit; a child ended by a signal gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kvtest

// The entries the configuration benchmarks fill their models with, numbered from 1: every second
// printer with a gray graduation file, every third with a color one (files that are not there).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"

inline sPrinter BenchPrinter(int i) {
  const std::string id = std::to_string(i);
  sPrinter p;
  p.Description = "Laser printer on floor " + id;
  p.PrinterAETitle = "PRINTER" + id;
  p.PrinterAddress = "10.1." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250);
  p.PrinterQueue = "queue" + id;
  p.UseGrayGraduation = i % 2 == 0;
  p.GrayGraduationFile = "C:\\Curves\\gray" + id + ".grd";
  p.UseColorGraduation = i % 3 == 0;
  p.ColorGraduationFile = "C:\\Curves\\color" + id + ".grd";
  return p;
}

inline sPaper BenchPaper(int i) {
  const std::string id = std::to_string(i);
  sPaper paper;
  paper.Name = "FORMAT" + id;
  paper.Description = "Paper size " + id;
  paper.PaperLabel = "A4";
  paper.HeaderName = "LOGO" + id;
  paper.SizeX = 595;
  paper.SizeY = 842;
  paper.SkipX = 10;
  paper.SkipY = 10;
  return paper;
}

inline sHeader BenchHeader(int i) {
  sHeader header;
  header.Name = "LOGO" + std::to_string(i);
  header.IncludeFile = "C:\\Logos\\logo" + std::to_string(i) + ".bmp";
  return header;
}

// The files WrittenModelFile has written, for the benchmark to remove at its end.
inline std::vector<std::string>& WrittenModelFiles() {
  static std::vector<std::string> files;
  return files;
}

// The file of the model for n, written at the path for n the first time it is asked for (the
// benchmark ends when it cannot be written).
template <class Path, class Model>
const std::string& WrittenModelFile(int n, Path path, Model model) {
  static std::map<int, std::string> files;
  auto found = files.find(n);
  if (found == files.end()) {
    const std::string file = path(n);
    std::remove(file.c_str());
    std::string report;
    if (!model(n).WriteConfigFile(file, report)) {
      std::fprintf(stderr, "%s\n", report.c_str());
      std::exit(1);
    }
    WrittenModelFiles().push_back(file);
    found = files.emplace(n, file).first;
  }
  return found->second;
}

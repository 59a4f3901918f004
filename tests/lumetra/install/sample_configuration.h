// The print server's configuration the tests put curves to use in: two printer entries
// (FILMPRINT1 and LASER2) and a paper size, written by Kelvaro's own writer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kelvaro/config/configuration.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

// Writes dir/config.cfg and gives its path.
inline std::string WriteSampleConfiguration(const TempDir& dir) {
  sConfiguration c;
  sPaper paper;
  paper.Name = "A4";
  paper.SizeX = 2480;
  paper.SizeY = 3508;
  c.PaperSizes.AddTail(paper);
  c.Layout.PageSize = "A4";
  for (const char* title : {"FILMPRINT1", "LASER2"}) {
    sPrinter p;
    p.PrinterAETitle = title;
    p.PrinterAddress = "10.0.0.5";
    p.PrinterQueue = "lp";
    p.Description = "Ward 5";
    c.Printers.AddTail(p);
  }
  std::string report;
  const std::string path = dir / "config.cfg";
  EXPECT_TRUE(c.WriteConfigFile(path, report)) << report;
  return path;
}

}  // namespace kvtest

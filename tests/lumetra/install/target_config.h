// The print server's configuration the tests print the calibration target through, and the check
// of the picture the print service stored.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kelvaro/config/configuration.h"
#include "lumetra/calibration/scan_target.h"
#include "tests/support/print_service.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

// dir/config.cfg: the server on port, blue film (mediumType 1; 0: paper) of pageSize, LASER1 and
// FILMPRINT1 (with a gray curve).
inline std::string WriteTargetConfiguration(const TempDir& dir, int port, const std::string& pageSize = "14INX17IN",
                                            int mediumType = 1) {
  sConfiguration c;
  c.Port = port;
  c.MediumType = mediumType;
  c.Layout.PageSize = pageSize;
  for (const char* title : {"LASER1", "FILMPRINT1"}) {
    sPrinter p;
    p.PrinterAETitle = title;
    p.PrinterAddress = "10.0.0.5";
    p.PrinterQueue = "lp";
    if (std::string(title) == "FILMPRINT1") {
      p.UseGrayGraduation = true;
      p.GrayGraduationFile = dir / "FILMPRINT1-gray.grd";
    }
    c.Printers.AddTail(p);
  }
  std::string report;
  const std::string path = dir / "config.cfg";
  EXPECT_TRUE(c.WriteConfigFile(path, report)) << report;
  return path;
}

// The patches of layout in the stored picture hold their P-values.
inline void ExpectTargetPatches(const sStoredImage& image, const lumetra::TargetLayout& layout) {
  ASSERT_EQ(image.Columns, layout.width);
  ASSERT_EQ(image.Rows, layout.height);
  ASSERT_EQ(image.BitsAllocated, 8);
  ASSERT_EQ(image.Pixels.size(), static_cast<size_t>(layout.width) * layout.height);
  for (const lumetra::TargetPatch& p : layout.patches) {
    const int x = p.rect.x + p.rect.w / 2, y = p.rect.y + p.rect.h / 2;
    EXPECT_EQ(image.Pixels[static_cast<size_t>(y) * image.Columns + x], p.p) << "patch " << p.p;
  }
}

}  // namespace kvtest

// The "From scan" dialog and the scan view for the gallery. The view shows a scan made here: the
// target's own picture turned by 2 degrees on a light gray lid, a step tablet painted into its
// slot, and darker patches than the tablet reaches, so that some are flagged.
#include <cmath>
#include <memory>

#include "lumetra/app/scan_dialogs.h"
#include "lumetra/calibration/scan_reader.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/res/resources.h"
#include "lumetra/res/scan_resources.h"

namespace lumetra {

namespace {

struct Sample {
  GrayImage scan;
  ScanReading reading;
};

const Sample& GallerySample() {
  static const Sample sample = [] {
    Sample s;
    TargetLayout layout;
    std::string error;
    MakeTargetLayout({32, 100, "8INX10IN"}, layout, error);
    Gray8Image target = RenderTarget(layout, "2026-01-01");
    // The tablet: 21 steps from 0.05 to 1.85, 140 x 15 mm, 3 mm into the slot.
    std::vector<double> tablet;
    for (int k = 0; k < 21; ++k) tablet.push_back(0.05 + 0.09 * k);
    const double mm = layout.PixelsPerMm();
    const PixelRect& slot = layout.tabletSlot.rect;
    for (int y = static_cast<int>(slot.y + slot.h / 2.0 - 7.5 * mm); y < slot.y + slot.h / 2.0 + 7.5 * mm; ++y) {
      for (int x = static_cast<int>(slot.x + 3 * mm); x < slot.x + 143 * mm; ++x) {
        const int k = std::min(20, static_cast<int>((x - slot.x - 3 * mm) / (140 * mm / 21)));
        target.pixels[static_cast<size_t>(y) * target.width + x] =
            static_cast<std::uint8_t>(std::lround(255.0 * std::pow(10.0, -tablet[static_cast<size_t>(k)])));
      }
    }
    // Turned on the lid; paper white at 90 % of the scanner's range.
    const double a = 2.0 * 3.14159265358979 / 180.0, ca = std::cos(a), sa = std::sin(a);
    const int margin = static_cast<int>(12 * mm);
    s.scan.width = target.width + 2 * margin;
    s.scan.height = target.height + 2 * margin;
    s.scan.bits = 8;
    s.scan.samples.resize(static_cast<size_t>(s.scan.width) * s.scan.height);
    for (int y = 0; y < s.scan.height; ++y) {
      for (int x = 0; x < s.scan.width; ++x) {
        const double dx = x - s.scan.width / 2.0, dy = y - s.scan.height / 2.0;
        const int tx = static_cast<int>(std::floor(ca * dx + sa * dy + target.width / 2.0));
        const int ty = static_cast<int>(std::floor(-sa * dx + ca * dy + target.height / 2.0));
        double v = 0.93;
        if (tx >= 0 && ty >= 0 && tx < target.width && ty < target.height)
          v = 0.9 * target.pixels[static_cast<size_t>(ty) * target.width + tx] / 255.0;
        s.scan.samples[static_cast<size_t>(y) * s.scan.width + x] = static_cast<std::uint16_t>(std::lround(v * 65535));
      }
    }
    s.reading = ReadScan(s.scan, layout, tablet);
    return s;
  }();
  return sample;
}

}  // namespace

void RegisterScanGalleryFactories() {
  Resources().AddFactory(IDD_FROM_SCAN, [] {
    auto dialog = std::make_unique<CFromScanDlg>();
    dialog->ScanFile = "/home/engineer/scans/film printer 2026-01-12.tif";
    dialog->LayoutFile = "/home/engineer/targets/target.json";
    dialog->TabletFile = "/home/engineer/targets/tablet sheet.txt";
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  Resources().AddFactory(IDD_SCAN_VIEW, [] {
    const Sample& s = GallerySample();
    return std::unique_ptr<QWidget>(std::make_unique<CScanViewDlg>(s.scan, s.reading));
  });
}

}  // namespace lumetra

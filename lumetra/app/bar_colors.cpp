// The gradient bars along the curve area.
#include "lumetra/app/bar_colors.h"

namespace lumetra {

// An extent of 1000 gives strips of 3 pixels: 768 are covered and 232 remain. A negative extent
// gives 0.
int BarStripSize(int extent) { return extent > 0 ? extent / kBarStripCount : 0; }

bool BarStripColor(int curveIndex, int strip, bool vertical, uint32_t& color) {
  if (strip < 0 || strip >= kBarStripCount) return false;
  // Strip 0 of a vertical bar gets v = 255, strip 255 gets 0.
  const int v = vertical ? 255 - strip : strip;
  switch (curveIndex) {
    case 0: color = Rgb(v, v, v); return true;
    case 1: color = Rgb(0, 0, 0); return true;
    case 2: color = Rgb(255, v, v); return true;
    case 3: color = Rgb(v, 255, v); return true;
    case 4: color = Rgb(v, v, 255); return true;
    default: return false;
  }
}

}  // namespace lumetra

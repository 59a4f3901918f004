// The gradient bar colours and strip sizes.
#include "lumetra/app/bar_colors.h"

#include <gtest/gtest.h>

namespace {

using lumetra::BarStripColor;
using lumetra::Rgb;

// The strip size is the length divided by 256, rounded down, so 767 still gives 2 and 768 gives 3.
// Anything under 256, negative lengths included, gives 0.
TEST(BarColors, StripSize) {
  EXPECT_EQ(lumetra::BarStripSize(512), 2);
  EXPECT_EQ(lumetra::BarStripSize(513), 2);
  EXPECT_EQ(lumetra::BarStripSize(767), 2);
  EXPECT_EQ(lumetra::BarStripSize(768), 3);
  EXPECT_EQ(lumetra::BarStripSize(256), 1);
  EXPECT_EQ(lumetra::BarStripSize(511), 1);
  EXPECT_EQ(lumetra::BarStripSize(255), 0);  // nothing painted below 256 pixels
  EXPECT_EQ(lumetra::BarStripSize(0), 0);
  EXPECT_EQ(lumetra::BarStripSize(-4), 0);
}

// Slots 2 to 4 hold their own channel at 255 and raise the other two with i, from the pure colour
// at 0 to white at 255. Slot 1 stays black throughout.
TEST(BarColors, EverySlotHorizontal) {
  uint32_t c = 0;
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(BarStripColor(0, i, false, c));
    EXPECT_EQ(c, Rgb(i, i, i));
    ASSERT_TRUE(BarStripColor(1, i, false, c));
    EXPECT_EQ(c, Rgb(0, 0, 0));
    ASSERT_TRUE(BarStripColor(2, i, false, c));
    EXPECT_EQ(c, Rgb(255, i, i));
    ASSERT_TRUE(BarStripColor(3, i, false, c));
    EXPECT_EQ(c, Rgb(i, 255, i));
    ASSERT_TRUE(BarStripColor(4, i, false, c));
    EXPECT_EQ(c, Rgb(i, i, 255));
  }
}

// A vertical bar counts its strips from the top, so strip i shows level 255 - i: strip 10 has
// level 245, and strip 255 is level 0.
TEST(BarColors, VerticalBarShowsOutput255AtTheTop) {
  uint32_t c = 0;
  ASSERT_TRUE(BarStripColor(0, 0, true, c));
  EXPECT_EQ(c, Rgb(255, 255, 255));
  ASSERT_TRUE(BarStripColor(0, 255, true, c));
  EXPECT_EQ(c, Rgb(0, 0, 0));
  ASSERT_TRUE(BarStripColor(2, 10, true, c));
  EXPECT_EQ(c, Rgb(255, 245, 245));
  ASSERT_TRUE(BarStripColor(3, 10, true, c));
  EXPECT_EQ(c, Rgb(245, 255, 245));
  ASSERT_TRUE(BarStripColor(4, 10, true, c));
  EXPECT_EQ(c, Rgb(245, 245, 255));
  ASSERT_TRUE(BarStripColor(1, 10, true, c));
  EXPECT_EQ(c, 0u);
}

// Three different bytes are used so that a swapped channel would show.
TEST(BarColors, ColourLayoutIs0x00BBGGRR) {
  EXPECT_EQ(Rgb(0x11, 0x22, 0x33), 0x00332211u);
  EXPECT_EQ(lumetra::RedOf(0x00332211u), 0x11);
  EXPECT_EQ(lumetra::GreenOf(0x00332211u), 0x22);
  EXPECT_EQ(lumetra::BlueOf(0x00332211u), 0x33);
}

// The rejected values lie just outside slots 0 to 4 and strips 0 to 255. The preset 12345 proves
// that a refused call leaves the output alone.
TEST(BarColors, OtherSlotsAndStripsHaveNoColour) {
  uint32_t c = 12345;
  EXPECT_FALSE(BarStripColor(-1, 0, false, c));
  EXPECT_FALSE(BarStripColor(5, 0, false, c));
  EXPECT_FALSE(BarStripColor(0, 256, false, c));
  EXPECT_FALSE(BarStripColor(0, -1, true, c));
  EXPECT_EQ(c, 12345u);
}

}  // namespace

// The display function against the standard's values, both directions, and the hardcopy
// luminance.
#include "lumetra/calibration/gsdf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumetra {
namespace {

TEST(Gsdf, LuminanceMatchesTheStandardsTable) {
  // JND index, luminance in cd/m2 as the standard's table lists it, and its precision.
  struct Row {
    double j;
    double luminance;
    double tolerance;
  };
  const Row rows[] = {
      {1, 0.0500, 0.00005},  {2, 0.0547, 0.00005},  {3, 0.0594, 0.00005},
      {4, 0.0643, 0.00005},  {5, 0.0696, 0.00005},  {10, 0.0991, 0.00005},
      {1023, 3993.4, 0.1},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(GsdfLuminance(r.j), r.luminance, r.tolerance) << "j = " << r.j;
  }
  // The formula in double precision at the middle of the range.
  EXPECT_NEAR(GsdfLuminance(512), 130.0652840, 1e-6);
}

TEST(Gsdf, PolynomialInverseMatchesPublishedValue) {
  EXPECT_NEAR(GsdfJndIndexPolynomial(130.065284012159790), 511.9964806, 1e-6);
  EXPECT_NEAR(GsdfJndIndexPolynomial(0.05), 1.0, 0.05);
  EXPECT_NEAR(GsdfJndIndexPolynomial(3993.4), 1023.0, 0.1);
}

TEST(Gsdf, JndIndexIsTheExactInverseOverTheWholeRange) {
  for (double j = 1.0; j <= 1023.0; j += 0.73) {
    const double luminance = GsdfLuminance(j);
    EXPECT_NEAR(GsdfJndIndex(luminance), j, 1e-9 * j) << "j = " << j;
    // The polynomial stays close to the exact inverse, but is not it.
    EXPECT_NEAR(GsdfJndIndexPolynomial(luminance), j, 0.1) << "j = " << j;
  }
  EXPECT_TRUE(std::isnan(GsdfJndIndex(0.0)));
  EXPECT_TRUE(std::isnan(GsdfJndIndex(-1.0)));
}

TEST(Gsdf, LuminanceRisesWithTheIndex) {
  double previous = 0.0;
  for (int j = 1; j <= 1023; ++j) {
    const double l = GsdfLuminance(j);
    EXPECT_GT(l, previous) << "j = " << j;
    previous = l;
  }
}

TEST(Hardcopy, LuminanceOfADensity) {
  EXPECT_DOUBLE_EQ(HardcopyLuminance(0.0, 2000.0, 10.0), 2010.0);
  EXPECT_DOUBLE_EQ(HardcopyLuminance(1.0, 2000.0, 10.0), 210.0);
  EXPECT_NEAR(HardcopyLuminance(3.0, 2000.0, 10.0), 12.0, 1e-12);
  EXPECT_NEAR(HardcopyLuminance(0.3, 1000.0, 0.0), 501.18723362727224, 1e-9);
  for (double d = 0.0; d <= 4.0; d += 0.25) {
    EXPECT_NEAR(HardcopyDensity(HardcopyLuminance(d, 2500.0, 5.0), 2500.0, 5.0), d, 1e-12);
  }
  EXPECT_TRUE(std::isnan(HardcopyDensity(10.0, 2000.0, 10.0)));  // at the ambient light: infinitely dark
}

}  // namespace
}  // namespace lumetra

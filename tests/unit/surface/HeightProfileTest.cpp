/*
 * Checks heightProfile, which samples a grid's heights along the straight line between two picked
 * surface points. Both tests build the same ramp and a scene over it marked as having data, then
 * compare the profile's distances, heights, length and rise with values worked out from the ramp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "scan/ScanState.h"
#include "surface/HeightProfile.h"
#include "surface/SurfaceScene.h"

namespace qv {
namespace {

// 11 x 6 samples 0.1 apart rising 0.01 a column, column 4 without measurements.
HeightGrid ramp() {
  HeightGrid g;
  g.gridsamples = 11;
  g.gridrows = 6;
  g.gridxres = g.gridyres = 0.1;
  g.allocate();
  // at(j, i) takes the column first, so each column of six rows shares one height, and column 4 is
  // the gap.
  for (int j = 0; j < 11; ++j)
    for (int i = 0; i < 6; ++i) g.at(j, i) = j == 4 ? kNotMeasured : 0.01f * j;
  g.zmin = 0;
  g.zmax = 0.1f;
  return g;
}

TEST(HeightProfile, FollowsTheLineWithAPointACellAndGapsAsNaN) {
  const HeightGrid g = ramp();
  const SurfaceScene scene = SurfaceScene::of(g, AppFlags{false, true}, {});
  const SurfacePoint from{1, 2, 0.1, 0.2, 0.01};
  const SurfacePoint to{9, 2, 0.9, 0.2, 0.09};
  const HeightProfile p = heightProfile(g, scene, from, to);
  EXPECT_NEAR(p.length(), 0.8, 1e-12);
  EXPECT_NEAR(p.rise(), 0.08, 1e-12);
  // Columns 1 to 9 along row 2 give nine samples, 0.1 apart.
  ASSERT_EQ(p.distance.size(), 9u);
  ASSERT_EQ(p.height.size(), 9u);
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(p.distance[k], 0.1 * k, 1e-12);
    // Sample 3 falls on column 1 + 3 = 4, the column without measurements, so its height is NaN.
    if (k == 3)
      EXPECT_TRUE(std::isnan(p.height[k]));
    else
      EXPECT_NEAR(p.height[k], 0.01 * (k + 1), 1e-6) << k;
  }
}

TEST(HeightProfile, ADiagonalIsMeasuredInThePlaneAndOnePointHasBothEnds) {
  const HeightGrid g = ramp();
  const SurfaceScene scene = SurfaceScene::of(g, AppFlags{false, true}, {});
  const SurfacePoint a{0, 0, 0, 0, 0};
  const SurfacePoint b{3, 4, 0.3, 0.4, 0.03};
  const HeightProfile p = heightProfile(g, scene, a, b);
  // Length is taken in the plane: 0.3 across and 0.4 along give 0.5, and the 0.03 rise does not
  // add to it.
  EXPECT_NEAR(p.length(), 0.5, 1e-12);
  EXPECT_NEAR(p.distance.back(), 0.5, 1e-12);
  EXPECT_NEAR(p.height.front(), 0, 1e-12);
  EXPECT_NEAR(p.height.back(), 0.03, 1e-6);
  const HeightProfile same = heightProfile(g, scene, b, b);
  // A line of zero length still gives two samples, one for each end.
  EXPECT_EQ(same.height.size(), 2u);
  EXPECT_EQ(same.length(), 0);
}

}  // namespace
}  // namespace qv

/*
 * Checks how SurfaceScene turns a HeightGrid and the app's scanning flags into what is drawn. The
 * tests cover which rows count as available, where samples sit in inches and how high, the default
 * height exaggeration, and how many samples a moving or still view skips. They also check the
 * legend's text and the height colour ramp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "scan/ScanState.h"
#include "surface/SurfaceColours.h"
#include "surface/SurfaceLegend.h"
#include "surface/SurfaceScene.h"

namespace qv {
namespace {

// gridsamples is ten more than the columns wanted; with gridskip at 5 the scene reports 30 columns
// for grid(30, 31), as the first test checks.
HeightGrid grid(int columns, int rows) {
  HeightGrid g;
  g.gridsamples = columns + 10;
  g.gridskip = 5;
  g.gridrows = rows;
  g.gridxres = 0.01;
  g.gridyres = 0.02;
  g.zmin = -0.25f;
  g.zmax = 0.5f;
  g.allocate();
  return g;
}

TEST(SurfaceScene, DrawsTheRowsThereIsDataFor) {
  struct Case {
    bool scanning, havedata;
    int lastrow, lastcol, rows;
  };
  // While scanning, rows before lastrow count, and lastrow itself only once lastcol reaches the
  // last column, 29; a lastrow beyond the grid stops at its 31 rows.
  const Case cases[] = {
      {false, false, 5, 29, 0},   // nothing scanned or read yet
      {false, true, -1, -1, 31},  // a finished scan or a file
      {true, false, -1, -1, 0},   // a scan before its first sample
      {true, false, 4, 12, 4},    // row 4 part-way: rows 0 to 3
      {true, false, 4, 29, 5},    // row 4 complete
      {true, false, 40, 29, 31},  // never past the grid
  };
  const HeightGrid g = grid(30, 31);
  for (const Case& c : cases) {
    const SurfaceScene s = SurfaceScene::of(g, AppFlags{c.scanning, c.havedata}, ScanState{0, 0, c.lastrow, c.lastcol});
    EXPECT_EQ(s.rows, c.rows) << c.scanning << c.havedata << c.lastrow << "," << c.lastcol;
    EXPECT_EQ(s.columns, 30);
    // The view keeps the whole grid's frame while rows come in.
    EXPECT_NEAR(s.frameMax().y, 30 * 0.02, 1e-12);
  }
}

TEST(SurfaceScene, AGridBeingReplacedOrWithoutHeightsDrawsNothingWrong) {
  HeightGrid g = grid(30, 31);
  g.gridrows = 40;  // the geometry of the next scan, the heights not yet sized
  // The heights were allocated for 31 rows, so a grid claiming 40 must give an empty scene.
  EXPECT_TRUE(SurfaceScene::of(g, AppFlags{false, true}, {}).empty());
  HeightGrid fresh = grid(30, 31);
  fresh.zmin = 5000;  // no valid height yet
  fresh.zmax = -5000;
  // zmin above zmax means no height was ever stored; the scene falls back to 0 and the legend
  // shows a dash.
  const SurfaceScene s = SurfaceScene::of(fresh, AppFlags{false, true}, {});
  EXPECT_EQ(s.zmin, 0);
  EXPECT_EQ(s.zmax, 0);
  EXPECT_EQ(SurfaceLegend::of(s).low, "-");
}

TEST(SurfaceScene, PlacesSamplesInInchesAndHeightsAboveTheLowest) {
  SurfaceScene s = SurfaceScene::of(grid(30, 31), AppFlags{false, true}, {});
  s.exaggeration = 10;
  // Column 3 at 0.01 gives x 0.03, row 7 at 0.02 gives y 0.14, and 0.25 above zmin -0.25, times
  // 10, gives z 5.
  const Vec3 p = s.world(3, 7, 0.25f);
  EXPECT_NEAR(p.x, 0.03, 1e-12);
  EXPECT_NEAR(p.y, 0.14, 1e-12);
  EXPECT_NEAR(p.z, 5.0, 1e-12);
  EXPECT_NEAR(s.height(p.z), 0.25, 1e-12);
  // The last column and row, 29 and 30, give 0.29 and 0.60; the full range 0.75 times 10 gives
  // 7.5.
  const Vec3 top = s.boxMax();
  EXPECT_NEAR(top.x, 0.29, 1e-12);
  EXPECT_NEAR(top.y, 0.60, 1e-12);
  EXPECT_NEAR(top.z, 7.5, 1e-12);
}

TEST(SurfaceScene, ExaggerationMakesTheReliefHalfTheLongerSide) {
  struct Case {
    int columns, rows;
    double res, range, expected;
  };
  // The longer side, (columns - 1) x res, is halved and divided by the height range; the result is
  // rounded down, so 3 gives 2 and 1052.6 gives 1000.
  const Case cases[] = {
      {31, 30, 0.01, 0.05, 2},      // the simulated relief: 0.3 wide, 0.05 high -> 3, down to 2
      {401, 201, 0.01, 0.004, 500},  // 4 inches, 0.004 high -> 500
      {401, 201, 0.01, 0.0019, 1000},  // -> 1052.6
      {101, 101, 0.01, 0.3, 1},     // already high: true
      {101, 101, 0.01, 0, 1},       // flat
  };
  for (const Case& c : cases) {
    SurfaceScene s;
    s.columns = c.columns;
    s.rows = c.rows;
    s.xres = s.yres = c.res;
    s.zmax = static_cast<float>(c.range);
    EXPECT_DOUBLE_EQ(defaultExaggeration(s), c.expected) << c.columns << " " << c.range;
  }
}

TEST(SurfaceScene, AMovingViewDrawsAtMostItsShareOfSamples) {
  struct Case {
    int columns, rows;
    bool moving;
    int step;
  };
  const Case cases[] = {
      {4000, 4000, true, 9}, {8000, 8000, true, 18}, {447, 447, true, 1}, {448, 448, true, 2},
      {30, 31, true, 1},     {4000, 4000, false, 1}, {8000, 8000, false, 1},
  };
  for (const Case& c : cases) {
    const int step = detailStep(c.columns, c.rows, c.moving);
    EXPECT_EQ(step, c.step) << c.columns << " " << c.moving;
    if (c.moving) {
      // Partial last rows and columns are rounded up, which the allowance of 2 x columns / step +
      // 1 covers.
      const double drawn = std::ceil(c.columns / double(step)) * std::ceil(c.rows / double(step));
      EXPECT_LE(drawn, kMovingSamples + 2 * c.columns / step + 1);
    }
  }
}

TEST(SurfaceScene, AStillViewTakesASampleAPixelWhereSamplesAreDenser) {
  struct Case {
    double pixelsPerSample;
    int step;
  };
  for (const Case& c : {Case{4.0, 1}, Case{1.0, 1}, Case{0.99, 1}, Case{0.5, 2}, Case{0.3, 3},
                        Case{1200.0 / 4000, 3}, Case{0.01, 100}, Case{0.0, 1}}) {
    // The step is how many samples fit in one pixel, rounded down: 0.3 pixels a sample gives 3,
    // and 0 falls back to 1.
    EXPECT_EQ(pixelStep(c.pixelsPerSample), c.step) << c.pixelsPerSample;
    // Where it leaves samples out, never more than a pixel between two drawn ones.
    if (c.step > 1) {
      EXPECT_LE(c.step * c.pixelsPerSample, 1.0 + 1e-9);
    }
  }
}

TEST(SurfaceLegend, ShowsTheRangeInInchesAndTheExaggeration) {
  SurfaceScene s = SurfaceScene::of(grid(30, 31), AppFlags{false, true}, {});
  s.zmin = -0.01234f;
  s.zmax = 0.05f;
  s.exaggeration = 20;
  SurfaceLegend l = SurfaceLegend::of(s);
  EXPECT_EQ(l.low, "-0.0123 in");
  EXPECT_EQ(l.high, "0.0500 in");
  EXPECT_EQ(l.exaggeration, "Z x 20");
  s.exaggeration = 2.5;
  // -0.00001 shown to four decimals loses its minus sign.
  s.zmin = -0.00001f;
  l = SurfaceLegend::of(s);
  EXPECT_EQ(l.exaggeration, "Z x 2.50");
  EXPECT_EQ(l.low, "0.0000 in");
}

TEST(SurfaceColours, RunFromDarkVioletToYellowGettingLighter) {
  const std::array<Rgb, kRampSize> ramp = heightRamp();
  EXPECT_EQ(ramp.front().r, 68);
  EXPECT_EQ(ramp.front().g, 1);
  EXPECT_EQ(ramp.front().b, 84);
  EXPECT_EQ(ramp.back().r, 253);
  EXPECT_EQ(ramp.back().g, 231);
  EXPECT_EQ(ramp.back().b, 37);
  auto luma = [](Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
  // Lightness, by the usual luma weights, is checked at every eighth entry.
  for (int i = 8; i < kRampSize; i += 8) EXPECT_GT(luma(ramp[i]), luma(ramp[i - 8])) << i;
  // Out of range and NaN take the ends.
  EXPECT_EQ(heightColour(-3).r, 68);
  EXPECT_EQ(heightColour(7).g, 231);
  EXPECT_EQ(heightColour(std::nan("")).b, 84);
}

}  // namespace
}  // namespace qv

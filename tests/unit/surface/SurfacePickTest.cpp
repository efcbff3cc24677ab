#include <gtest/gtest.h>

#include <cmath>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "scan/ScanState.h"
#include "surface/SurfacePick.h"
#include "surface/SurfaceScene.h"

namespace qv {
namespace {

// 41 x 21 samples 0.1 apart: flat at 0 with a block 1.0 high over columns
// 20 to 24, and a gap (no measurement) over columns 30 to 34.
struct Fixture {
  HeightGrid grid;
  SurfaceScene scene;
  Fixture() {
    grid.gridsamples = 41;
    grid.gridrows = 21;
    grid.gridxres = grid.gridyres = 0.1;
    grid.allocate();
    for (int j = 0; j < 41; ++j)
      for (int i = 0; i < 21; ++i)
        grid.at(j, i) = j >= 20 && j <= 24 ? 1.0f : j >= 30 && j <= 34 ? kNotMeasured : 0.0f;
    grid.zmin = 0;
    grid.zmax = 1;
    scene = SurfaceScene::of(grid, AppFlags{false, true}, {});
  }
};

Ray down(double x, double y) { return {{x, y, 50}, {0, 0, -1}}; }

TEST(PickSurface, StraightDownFindsTheNearestSample) {
  const Fixture f;
  struct Case {
    double x, y;
    int col, row;
    double z;
  };
  for (const Case& c : {Case{0.52, 0.38, 5, 4, 0}, Case{2.16, 1.96, 22, 20, 1}, Case{0.0, 0.0, 0, 0, 0},
                        Case{4.03, 2.04, 40, 20, 0}}) {
    const std::optional<SurfacePoint> p = pickSurface(f.grid, f.scene, down(c.x, c.y));
    ASSERT_TRUE(p) << c.x << "," << c.y;
    EXPECT_EQ(p->col, c.col);
    EXPECT_EQ(p->row, c.row);
    EXPECT_NEAR(p->x, c.col * 0.1, 1e-12);
    EXPECT_NEAR(p->y, c.row * 0.1, 1e-12);
    EXPECT_EQ(p->z, c.z);
  }
}

TEST(PickSurface, GapsAndPointsOutsideTheScanGiveNothing) {
  const Fixture f;
  EXPECT_FALSE(pickSurface(f.grid, f.scene, down(3.2, 1.0)));  // over the gap
  EXPECT_FALSE(pickSurface(f.grid, f.scene, down(5.0, 1.0)));  // past the last column
  EXPECT_FALSE(pickSurface(f.grid, f.scene, {{-1, -1, 50}, {0, 0, 1}}));  // looking up
  EXPECT_FALSE(pickSurface(HeightGrid{}, SurfaceScene{}, down(0, 0)));
}

TEST(PickSurface, ASlantingRayMeetsTheBlockBeforeTheFloorBehindIt) {
  Fixture f;
  // Coming from low X, 30 degrees down, aimed at the floor at x = 2.8 behind the block.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const Vec3 aim{2.8, 1.0, 0};
  const Ray r{aim - Vec3{c, 0, -s} * 10, {c, 0, -s}};
  const std::optional<SurfacePoint> p = pickSurface(f.grid, f.scene, r);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->z, 1);
  EXPECT_EQ(p->col, 20);  // the block's near face
  // A ray that passes over the block and leaves the scan meets it when the
  // heights are stretched ten times.
  const Ray over{{1.0, 1.0, 2.0}, {c, 0, -s}};
  EXPECT_FALSE(pickSurface(f.grid, f.scene, over));
  f.scene.exaggeration = 10;
  const std::optional<SurfacePoint> q = pickSurface(f.grid, f.scene, over);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->col, 20);
  EXPECT_EQ(q->z, 1);
  // Over the block's far side the ray passes above it and finds the floor.
  const Vec3 far{3.9, 1.0, 0};
  const std::optional<SurfacePoint> floor =
      pickSurface(f.grid, Fixture().scene, {far - Vec3{c, 0, -s} * 0.5, {c, 0, -s}});
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->col, 39);
  EXPECT_EQ(floor->z, 0);
}

TEST(PickSurface, ARunningScanOffersOnlyItsStoredRows) {
  Fixture f;
  f.grid.at(5, 15) = 0.5f;
  const SurfaceScene part = SurfaceScene::of(f.grid, AppFlags{true, false}, ScanState{0, 0, 10, 40});
  EXPECT_FALSE(pickSurface(f.grid, part, down(0.5, 1.5)));
  ASSERT_TRUE(pickSurface(f.grid, part, down(0.5, 0.9)));
}

}  // namespace
}  // namespace qv

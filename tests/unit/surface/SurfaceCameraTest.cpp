#include <gtest/gtest.h>

#include <cmath>

#include "surface/SurfaceCamera.h"

namespace qv {
namespace {

// A scan area 4 x 2 inches, its relief stretched to 0.5 high, in a wide view.
SurfaceCamera camera() {
  SurfaceCamera c;
  c.setScene({0, 0, 0}, {4, 2, 0.5});
  c.setAspect(1.6);
  c.isometric();
  return c;
}

Vec3 corner(int k) { return {k & 1 ? 4.0 : 0.0, k & 2 ? 2.0 : 0.0, k & 4 ? 0.5 : 0.0}; }

TEST(SurfaceCamera, FitShowsEveryCornerWithASmallMargin) {
  for (const char* view : {"isometric", "top", "turned"}) {
    SCOPED_TRACE(view);
    SurfaceCamera c = camera();
    if (view[0] == 't' && view[1] == 'o') c.top();
    if (view[1] == 'u') {
      c.turn(300, -120, 800);
      c.zoomAbout(3, 0.4, 0.2);
      c.fit();
    }
    double reach = 0;
    for (int k = 0; k < 8; ++k) {
      const ViewCoords v = c.project(corner(k));
      EXPECT_LE(std::abs(v.x), 1.0);
      EXPECT_LE(std::abs(v.y), 1.0);
      EXPECT_LE(std::abs(v.depth), 1.0);
      reach = std::max({reach, std::abs(v.x), std::abs(v.y)});
    }
    EXPECT_NEAR(reach, 1 / 1.05, 1e-9);
  }
}

TEST(SurfaceCamera, TopViewShowsXRightYUpAndLooksDown) {
  SurfaceCamera c = camera();
  c.top();
  const ViewCoords o = c.project({2, 1, 0});
  const ViewCoords x = c.project({3, 1, 0});
  const ViewCoords y = c.project({2, 2, 0});
  const ViewCoords z = c.project({2, 1, 0.5});
  EXPECT_GT(x.x, o.x);
  EXPECT_NEAR(x.y, o.y, 1e-12);
  EXPECT_GT(y.y, o.y);
  EXPECT_NEAR(y.x, o.x, 1e-12);
  // Higher is nearer; straight down, it does not move across the view.
  EXPECT_LT(z.depth, o.depth);
  EXPECT_NEAR(z.x, o.x, 1e-12);
  EXPECT_NEAR(z.y, o.y, 1e-12);
  // The fit is by width here: 4 inches across a view 1.6 times as wide as high.
  EXPECT_NEAR(c.halfHeight(), 2 / 1.6 * 1.05, 1e-12);
}

TEST(SurfaceCamera, IsometricLooksFromTheFrontLeftAlongTheDiagonal) {
  const SurfaceCamera c = camera();
  const Vec3 b = c.back();
  // Towards the eye: left (-X), front (-Y), up, equally.
  EXPECT_NEAR(b.x, -1 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(b.y, -1 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(b.z, 1 / std::sqrt(3.0), 1e-12);
}

TEST(SurfaceCamera, ZoomKeepsThePointUnderThePointer) {
  struct Case {
    double factor, x, y;
  };
  for (const Case& k : {Case{1.25, 0.5, -0.3}, Case{0.8, -0.9, 0.7}, Case{4, 0, 0}}) {
    SurfaceCamera c = camera();
    const Ray before = c.ray(k.x, k.y);
    const double h = c.halfHeight();
    c.zoomAbout(k.factor, k.x, k.y);
    const ViewCoords after = c.project(before.origin + before.direction * 0.3);
    EXPECT_NEAR(after.x, k.x, 1e-12);
    EXPECT_NEAR(after.y, k.y, 1e-12);
    EXPECT_NEAR(c.halfHeight(), h / k.factor, 1e-12);
  }
}

TEST(SurfaceCamera, PanMovesTheSceneWithThePointer) {
  SurfaceCamera c = camera();
  const Vec3 p{1, 1.5, 0.2};
  const ViewCoords before = c.project(p);
  // 80 pixels right and 40 down in a view 800 high and 1280 wide.
  c.pan(80, 40, 800);
  const ViewCoords after = c.project(p);
  EXPECT_NEAR((after.x - before.x) * 1280 / 2, 80, 1e-9);
  EXPECT_NEAR((before.y - after.y) * 800 / 2, 40, 1e-9);
}

TEST(SurfaceCamera, TurnStopsAtStraightDownAndJustAboveTheHorizon) {
  SurfaceCamera c = camera();
  const double yaw = c.yaw();
  c.turn(200, 0, 800);  // a quarter of the height: an eighth of a turn
  EXPECT_NEAR(c.yaw(), yaw - SurfaceCamera::kPi / 4, 1e-12);
  c.turn(0, 5000, 800);
  EXPECT_DOUBLE_EQ(c.pitch(), SurfaceCamera::kMaxPitch);
  c.turn(0, -5000, 800);
  EXPECT_DOUBLE_EQ(c.pitch(), SurfaceCamera::kMinPitch);
}

TEST(SurfaceCamera, RayAndMatrixAgreeWithProjection) {
  SurfaceCamera c = camera();
  c.turn(130, 70, 800);
  c.pan(-30, 12, 800);
  const std::array<float, 16> m = c.matrix();
  for (int k = 0; k < 8; ++k) {
    const Vec3 p = corner(k);
    const ViewCoords v = c.project(p);
    const double clip[3] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    EXPECT_NEAR(clip[0], v.x, 1e-5);
    EXPECT_NEAR(clip[1], v.y, 1e-5);
    EXPECT_NEAR(clip[2], v.depth, 1e-5);
  }
  // Every point of a ray falls on its view point, deeper as it goes.
  const Ray r = c.ray(0.25, -0.6);
  double depth = -2;
  for (double s : {0.0, 0.5, 1.0, 2.0}) {
    const ViewCoords v = c.project(r.origin + r.direction * s);
    EXPECT_NEAR(v.x, 0.25, 1e-12);
    EXPECT_NEAR(v.y, -0.6, 1e-12);
    EXPECT_GT(v.depth, depth);
    depth = v.depth;
  }
  EXPECT_LE(c.project(r.origin).depth, -1 + 1e-9);
}

}  // namespace
}  // namespace qv

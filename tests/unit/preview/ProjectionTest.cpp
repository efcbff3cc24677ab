#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "preview/Projection.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

ViewState topView() {
  ViewState v;
  v.viewturn = 0;
  v.viewtilt = kPi / 2;
  return v;
}

TEST(Projectpoint, TopViewShowsXRightAndFarYUp) {
  const ViewState v = topView();
  double sx = 0, sy = 0;
  ASSERT_TRUE(projectpoint(v, 1.5, 2.0, 0.25f, sx, sy));
  EXPECT_NEAR(sx, 2.0, 1e-12);
  EXPECT_NEAR(sy, -1.5, 1e-12);
}

TEST(Projectpoint, StartViewTurnsAndTiltsTheGrid) {
  const ViewState v;  // the start-up angles
  const double t = -3 * kPi / 16, p = 3 * kPi / 16;
  double sx = 0, sy = 0;
  ASSERT_TRUE(projectpoint(v, 0.2, 0.3, 0.5f, sx, sy));
  EXPECT_NEAR(sx, 0.3 * std::cos(t) - 0.2 * std::sin(t), 1e-12);
  EXPECT_NEAR(sy, -std::sin(p) * (0.3 * std::sin(t) + 0.2 * std::cos(t)) - 0.5 * std::cos(p),
              1e-12);
  // Higher points appear higher up on the window (smaller y).
  double hx = 0, hy = 0;
  projectpoint(v, 0.2, 0.3, 0.6f, hx, hy);
  EXPECT_LT(hy, sy);
}

TEST(Projectpoint, InvalidHeightIsNotDrawn) {
  const ViewState v;
  struct Case {
    float z;
    bool drawn;
  };
  const Case cases[] = {{8000.0f, true}, {8000.01f, false}, {10000.0f, false}, {-9000.0f, true}};
  for (const auto& c : cases) {
    double sx = 7, sy = 9;
    EXPECT_EQ(projectpoint(v, 0.1, 0.1, c.z, sx, sy), c.drawn) << c.z;
    if (!c.drawn) {
      EXPECT_EQ(sx, 7);
      EXPECT_EQ(sy, 9);
    }
  }
}

TEST(Fitpreview, FitsByWidthWithMargin) {
  ViewState v = topView();
  v.width = 800;
  v.height = 600;
  fitpreview(v, 1.0, 2.0);
  EXPECT_NEAR(v.width, 2.4, 1e-6);
  EXPECT_NEAR(v.left, -0.2, 1e-6);
  EXPECT_NEAR(v.top, -1.1, 1e-6);
  EXPECT_NEAR(v.height, 2.4 * 600 / 800, 1e-6);  // the window's proportions stay
}

TEST(Fitpreview, ZoomAndPanShiftAndScaleTheRectangle) {
  ViewState v = topView();
  v.width = 100;
  v.height = 100;
  v.zoomfactor = 2;
  v.panx = 0.5;
  v.pany = -0.25;
  fitpreview(v, 1.0, 2.0);
  EXPECT_NEAR(v.width, 1.2, 1e-6);
  EXPECT_NEAR(v.height, 1.2, 1e-6);
  EXPECT_NEAR(v.left, 0.5 + 1 - 1.2, 1e-6);
  EXPECT_NEAR(v.top, -0.25 - 0.5 - 0.6, 1e-6);
}

TEST(Fitpreview, StartViewEnclosesEveryCorner) {
  ViewState v;
  v.width = 640;
  v.height = 480;
  fitpreview(v, 0.3, 0.3);
  for (double y : {0.0, 0.3})
    for (double x : {0.0, 0.3}) {
      double sx = 0, sy = 0;
      projectpoint(v, y, x, 0.0f, sx, sy);
      EXPECT_GT(sx, v.left);
      EXPECT_LT(sx, v.left + v.width);
      EXPECT_GT(sy, v.top);
    }
}

TEST(Fitpreview, AreaWithoutWidthKeepsTheView) {
  ViewState v = topView();
  v.left = 1;
  v.top = 2;
  v.width = 3;
  v.height = 4;
  fitpreview(v, 1.0, 0.0);  // seen from above an area without X length has no width
  EXPECT_EQ(v.left, 1);
  EXPECT_EQ(v.top, 2);
  EXPECT_EQ(v.width, 3);
  EXPECT_EQ(v.height, 4);
}

TEST(Fitpreview, WithoutAWindowScalesEqually) {
  ViewState v = topView();
  fitpreview(v, 1.0, 2.0);
  EXPECT_NEAR(v.width, 2.4, 1e-6);
  EXPECT_NEAR(v.height, 2.4, 1e-6);
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <algorithm>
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

// Whether every corner of the area, at the lowest and the highest height,
// falls inside the view rectangle.
bool wholeAreaInView(const ViewState& v, double yLength, double xLength, HeightRange h) {
  if (h.low > h.high) h = {0.0f, 0.0f};  // none given: the plane alone
  for (double y : {0.0, yLength})
    for (double x : {0.0, xLength})
      for (float z : {h.low, h.high}) {
        double sx = 0, sy = 0;
        projectpoint(v, y, x, z, sx, sy);
        if (!(sx > v.left && sx < v.left + v.width && sy > v.top && sy < v.top + v.height))
          return false;
      }
  return true;
}

// The fit by width alone, from the corners of the plane: the rectangle the
// fit keeps wherever it shows the whole area.
ViewState fitByWidth(ViewState v, double yLength, double xLength) {
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (double y : {0.0, yLength})
    for (double x : {0.0, xLength}) {
      double sx = 0, sy = 0;
      projectpoint(v, y, x, 0.0f, sx, sy);
      minx = std::min(minx, sx);
      maxx = std::max(maxx, sx);
      miny = std::min(miny, sy);
      maxy = std::max(maxy, sy);
    }
  const double hx = (maxx - minx) / 2 * 1.2, hy = (maxy - miny) / 2 * 1.2;
  const double ratio = v.height / static_cast<double>(v.width);
  v.width = static_cast<float>(2 * hx);
  v.height = static_cast<float>(2 * hx * ratio);
  v.left = static_cast<float>((minx + maxx) / 2 - hx);
  v.top = static_cast<float>((miny + maxy) / 2 - hy);
  return v;
}

// In views and windows where the fit by width cuts the area (isometric in a
// wide window, a deep area from above) the rectangle grows or moves to show
// the whole of it with its heights, keeping the window's proportions; where
// the area fits, the fit is the one by width.
TEST(Fitpreview, TheWholeAreaWithItsHeightsStaysInView) {
  struct Case {
    const char* what;
    double turn, tilt;
    float width, height;  // the window's view rectangle before
    double yLength, xLength;
    HeightRange heights;
    bool byWidth;  // the fit by width alone shows it all
  };
  const double q = kPi / 4;
  const Case cases[] = {
      {"isometric, wide window", -q, q, 1600, 600, 0.3, 0.3, {}, false},
      {"isometric, tall heights", -q, q, 800, 700, 0.3, 0.3, {0.0f, 0.5f}, false},
      {"isometric, a low surface", -q, q, 800, 700, 0.3, 0.3, {-0.4f, 0.0f}, false},
      {"from above, a deep area", 0, 2 * q, 100, 50, 0.6, 0.2, {}, false},
      {"start view, square window", -3 * kPi / 16, 3 * kPi / 16, 600, 600, 0.3, 0.3, {}, true},
      {"from above, wide area", 0, 2 * q, 800, 600, 1.0, 2.0, {0.0f, 5.0f}, true},
  };
  for (const Case& c : cases) {
    ViewState v;
    v.viewturn = c.turn;
    v.viewtilt = c.tilt;
    v.width = c.width;
    v.height = c.height;
    const ViewState byWidth = fitByWidth(v, c.yLength, c.xLength);
    fitpreview(v, c.yLength, c.xLength, c.heights);
    EXPECT_TRUE(wholeAreaInView(v, c.yLength, c.xLength, c.heights)) << c.what;
    EXPECT_NEAR(v.height / v.width, c.height / c.width, 1e-6) << c.what;
    if (c.byWidth) {
      EXPECT_NEAR(v.width, byWidth.width, 1e-6) << c.what;
      EXPECT_NEAR(v.left, byWidth.left, 1e-6) << c.what;
      EXPECT_NEAR(v.top, byWidth.top, 1e-6) << c.what;
    } else {
      EXPECT_FALSE(wholeAreaInView(byWidth, c.yLength, c.xLength, c.heights))
          << c.what << ": a case the fit by width cuts";
    }
  }
}

}  // namespace
}  // namespace qv

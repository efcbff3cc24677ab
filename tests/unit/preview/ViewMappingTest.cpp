// Which pixel a projected point lands on, at the edges of the window.
#include <gtest/gtest.h>

#include "preview/ViewMapping.h"

namespace qv {
namespace {

// A 10 x 5 pixel area over a view one unit a pixel, starting at (0, 0).
ViewMapping tenByFive() {
  ViewState v;
  v.left = 0;
  v.top = 0;
  v.width = 10;
  v.height = 5;
  return ViewMapping(v, 10, 5);
}

TEST(ViewMapping, PointsRoundToTheNearestPixelAndTheEdgeHalvesBelongToTheArea) {
  const ViewMapping m = tenByFive();
  struct Case {
    double sx, sy;
    bool inside;
    int x, y;
  };
  const Case cases[] = {
      {0, 0, true, 0, 0},
      {-0.4, 2, true, 0, 2},    // the left half of pixel 0
      {-0.5, 2, true, 0, 2},    // a half rounds to even
      {-0.6, 2, false, 0, 0},   // nearer pixel -1
      {3, -0.4, true, 3, 0},    // the top half of row 0
      {3, -0.6, false, 0, 0},
      {9.4, 4.4, true, 9, 4},   // the last pixel's right and bottom halves
      {9.5, 2, false, 0, 0},    // rounds to 10, outside
      {2.5, 1.5, true, 2, 2},   // halves to even in both directions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << ", " << c.sy);
    int x = -7, y = -7;
    EXPECT_EQ(m.pixelInside(c.sx, c.sy, x, y), c.inside);
    const ViewMapping::Pixel p = m.pixel(c.sx, c.sy);
    EXPECT_EQ(m.inside(p), c.inside);
    if (c.inside) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
      EXPECT_EQ(p.x, c.x);
      EXPECT_EQ(p.y, c.y);
    }
  }
}

}  // namespace
}  // namespace qv

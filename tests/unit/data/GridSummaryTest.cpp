/*
 * Checks the one-line summary of a height grid against fixed texts, covering the scan area, the
 * rows and columns, and the height range, or "no valid heights" when zmin lies above zmax.
 */
#include <gtest/gtest.h>

#include "data/GridSummary.h"
#include "data/HeightGrid.h"

namespace qv {
namespace {

TEST(GridSummary, AreaRowsColumnsAndTheRangeOfValidHeights) {
  struct Case {
    const char* what;
    float xSize, ySize;
    int rows, samples, skip;
    float zmin, zmax;
    const char* text;
  };
  // The expected texts give columns as samples less twice the skip (567 - 2*268 = 31, 3 - 2 = 1,
  // 300 - 50 = 250), use the singular for one row or one column, and round z to four decimals.
  const Case cases[] = {
      {"the default scan", 0.3f, 0.3f, 30, 567, 268, -0.00123f, 0.1f,
       "X 0.3 x Y 0.3 in, 30 rows x 31 columns, z -0.0012 to 0.1000 in"},
      {"one row of one column", 0.0f, 0.01f, 1, 3, 1, 0.25f, 0.25f,
       "X 0 x Y 0.01 in, 1 row x 1 column, z 0.2500 to 0.2500 in"},
      {"nothing measured", 2.5f, 1.0f, 100, 300, 25, 5000.0f, -5000.0f,
       "X 2.5 x Y 1 in, 100 rows x 250 columns, no valid heights"},
  };
  for (const Case& c : cases) {
    HeightGrid g;
    g.gridxsize = c.xSize;  // the settings' single precision widened, as the scan stores it
    g.gridysize = c.ySize;
    g.gridrows = c.rows;
    g.gridsamples = c.samples;
    g.gridskip = c.skip;
    g.zmin = c.zmin;
    g.zmax = c.zmax;
    EXPECT_EQ(gridSummary(g), c.text) << c.what;
  }
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include "data/GridRows.h"

namespace qv {

namespace {

// Rows and pairs of rows, walked up and down across several blocks, give the
// grid's own heights.
TEST(GridRows, GivesTheGridsRowsWalkingEitherWay) {
  HeightGrid g;
  g.gridrows = 100;
  g.gridsamples = 7;
  g.allocate();
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 100; ++i) g.at(j, i) = static_cast<float>(1000 * j + i);
  GridRows rows(g);
  auto same = [&](const float* row, int i) {
    for (int j = 0; j < 7; ++j) ASSERT_EQ(row[j], g.at(j, i)) << "row " << i << " column " << j;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 100; ++i) same(rows.row(pass == 0 ? i : 99 - i), pass == 0 ? i : 99 - i);
    for (int k = 1; k < 100; ++k) {
      const int i = pass == 0 ? k : 100 - k;
      const auto [below, row] = rows.rowPair(i);
      same(below, i - 1);
      same(row, i);
    }
  }
}

}  // namespace
}  // namespace qv

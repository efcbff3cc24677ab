#include <gtest/gtest.h>

#include <optional>

#include "scan/ScanTimeLeft.h"

namespace qv {
namespace {

// The strokes still to come at the pace of those done, counted from the
// warm-up stroke (row -1 of a new scan, the row before the first missing one
// of a resumed scan).
TEST(ScanTimeLeft, TheStrokesToComeAtThePaceOfThoseDone) {
  struct Case {
    const char* what;
    int firstStroke, rows;
    int row;      // the stroke just done
    double took;  // seconds since the start
    std::optional<double> left;
  };
  const Case cases[] = {
      {"after the warm-up stroke of 30 rows", -1, 30, -1, 1.6, 30 * 1.6},
      {"halfway", -1, 30, 14, 16 * 1.5, 15 * 1.5},
      {"the last row", -1, 30, 29, 31 * 1.6, 0.0},
      {"a resumed scan from row 20", 19, 30, 24, 6 * 2.0, 5 * 2.0},
      {"a single row after its warm-up", -1, 1, -1, 1.0, 1.0},
      {"nothing done yet", -1, 30, -2, 0.5, std::nullopt},
      {"a clock that went back", -1, 30, 3, -1.0, std::nullopt},
  };
  for (const Case& c : cases) {
    const double start = 1000;
    const ScanTimeLeft left(start, c.firstStroke, c.rows);
    const std::optional<double> got = left.after(c.row, start + c.took);
    ASSERT_EQ(got.has_value(), c.left.has_value()) << c.what;
    if (got) EXPECT_NEAR(*got, *c.left, 1e-9) << c.what;
  }
}

TEST(ScanTimeLeft, WholeSecondsRoundedUpInTheLargestUnitsThatHelp) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 s left"},           {-3, "0 s left"},        {0.2, "1 s left"},
      {11.01, "12 s left"},      {59.5, "1 min 00 s left"}, {60, "1 min 00 s left"},
      {245, "4 min 05 s left"},  {3599.2, "1 h 00 min left"}, {7830, "2 h 10 min left"},
      {1e30, "8784 h 00 min left"},
  };
  for (const Case& c : cases) EXPECT_EQ(timeLeftText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace qv

/*
 * Checks progressFraction and progressPercent over a table. Fractions are clamped to 0..1, and
 * zero or less shows no percent. Other values round to whole percents, with halves such as 0.005
 * and 7/40 rounding up.
 */
#include <gtest/gtest.h>

#include "platform/StatusStrip.h"

namespace qv {
namespace {

TEST(StatusStrip, ProgressIsClampedAndShownInWholePercent) {
  struct Case {
    float fraction;
    float shown;
    const char* percent;
  };
  const Case cases[] = {{-0.5f, 0, ""}, {0, 0, ""},         {0.004f, 0.004f, "0%"},
                        {0.57f, 0.57f, "57%"}, {0.995f, 0.995f, "100%"}, {1.7f, 1, "100%"},
                        // single-precision products that land on a half: 17.5, 0.5
                        {7.0f / 40, 7.0f / 40, "18%"}, {0.005f, 0.005f, "1%"}};
  for (const auto& c : cases) {
    EXPECT_EQ(progressFraction(c.fraction), c.shown) << c.fraction;
    EXPECT_EQ(progressPercent(c.fraction), c.percent) << c.fraction;
  }
}

}  // namespace
}  // namespace qv

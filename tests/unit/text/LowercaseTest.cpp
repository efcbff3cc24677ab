#include "text/Lowercase.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Lowercase, MakesLettersSmallAndLeavesTheRest) {
  EXPECT_EQ(lowercase("Surface X = 1.5"), "surface x = 1.5");
  EXPECT_EQ(lowercase(".PNG"), ".png");
  EXPECT_EQ(lowercase(""), "");
  // Bytes above 127 (parts of UTF-8 letters) pass through untouched.
  EXPECT_EQ(lowercase("\xC3\x84Z"), "\xC3\x84z");
}

}  // namespace
}  // namespace qv

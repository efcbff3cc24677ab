#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "text/NumberText.h"

namespace qv {
namespace {

struct ValCase {
  const char* text;
  double expected;
};

TEST(Val, ReadsTheNumberAtTheStart) {
  const ValCase cases[] = {
      {"", 0},           {" 0.3", 0.3},      {" 1,5", 1},         {" abc", 0},
      {"1 2 3", 123},    {"\t-4.5\n", -4.5}, {"+7", 7},           {".5", 0.5},
      {"-.25x", -0.25},  {"1e3", 1000},      {"2.5E-2", 0.025},   {"1D2", 100},
      {"3e", 3},         {"3e+", 3},         {"1.2.3", 1.2},      {"--1", 0},
      {" f = 250", 0},   {"20320", 20320},   {"-20320", -20320},  {"12abc", 12},
      {"&HFFFF", -1},    {"&HD800", -10240}, {"&h378", 888},      {" &H03F8", 1016},
      {"&H7FFF", 32767}, {"&H8000", -32768}, {"&H10000", 65536},  {"&HFFFFFFFF", -1},
      {"&H0FFFF", 65535}, {"&H", 0},         {"& H10", 16},        {"&H 1 0", 16},
      {"&O17", 15},      {"&o177777", -1},   {"&HZZ", 0},         {"1\r", 1},
      {"&O200000", 65536}, {"&O37777777777", -1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.expected) << '"' << c.text << '"';
}

// Numbers beyond what the integer patterns and a double hold keep their size:
// nothing wraps round into a small number, nothing tiny becomes infinite.
TEST(Val, KeepsTheSizeOfNumbersOutsideTheUsualRange) {
  struct Case {
    std::string text;
    double expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"&H100000000", 4294967296.0},
      {"&H100000300", 4294968064.0},
      {"&O40000000000", 4294967296.0},
      {"&H0FFFFFFFF", -1},  // leading zeros: the value still fits 32 bits
      {"0." + std::string(400, '0') + "1", 0},
      {"-0." + std::string(400, '0') + "1e5", 0},
      {"1" + std::string(400, '0'), inf},
      {"1" + std::string(400, '0') + "e-390", 1e10},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {"1e99999999999999999999", inf},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.expected) << c.text.substr(0, 20);
}

TEST(Rounding, HalvesToEvenAndHalfUp) {
  struct Case {
    double x;
    std::int64_t even, up;
  };
  const Case cases[] = {{2.5, 2, 3},   {3.5, 4, 4},   {-2.5, -2, -2}, {-3.5, -4, -3},
                        {0.49, 0, 0},  {1.5, 2, 2},   {-0.5, 0, 0},   {10.51, 11, 11},
                        {-1.2, -1, -1}, {1e9 + 0.5, 1000000000, 1000000001}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundhalfeven(c.x), c.even) << c.x;
    EXPECT_EQ(roundhalfup(c.x), c.up) << c.x;
  }
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(roundhalfeven(1e300), kMax);
  EXPECT_EQ(roundhalfup(-1e300), kMin);
  EXPECT_EQ(roundhalfeven(std::nan("")), 0);
  EXPECT_EQ(roundhalfup(HUGE_VAL), kMax);
}

TEST(Patterns, FormatLikeTheFixedPatterns) {
  using namespace patterns;
  struct Case {
    double x;
    NumberPattern p;
    const char* expected;
  };
  const Case cases[] = {
      {0, kFixed4, "0.0000"},
      {1.23456, kFixed4, "1.2346"},
      {-1.5, kFixed4, "-1.5000"},
      {10000.12346, kFixed4, "10000.1235"},
      {-0.00001, kFixed4, "0.0000"},
      {0.00005, kFixed4, "0.0001"},  // the double lies just above the half
      {0.3, kUpTo4, "0.3"},
      {0.01, kUpTo4, "0.01"},
      {2, kUpTo4, "2.0"},
      {-0.12344, kUpTo4, "-0.1234"},
      {0.99996, kUpTo4, "1.0"},
      {0.125, kFixed2, "0.13"},  // an exact half goes away from zero
      {-0.125, kFixed2, "-0.13"},
      {2.5, kInteger, "3"},
      {99.4, kInteger, "99"},
      {0.5, kInteger, "1"},
      {700, kThreeDotOne, "700.0"},
      {50, kThreeDotOne, "050.0"},
      {7.25, kFixed1, "7.3"},
      {1.0 / 3, kUpTo12, "0.333333333333"},
      {0.1f, kUpTo12, "0.10000000149"},
      {38.8380126953125, kUpTo12, "38.838012695313"},
      {0.5, kUpTo12, "0.5"},
      {123456789012.0, kUpTo4, "123456789012.0"},
      {1e20, kFixed4, "100000000000000000000.0000"},
      {-1e20, kUpTo4, "-100000000000000000000.0"},
      {0.0005, kFixed3, "0.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.x, c.p), c.expected) << c.x;
}

// True when x times 10^decimals lies exactly halfway between two integers;
// there the patterns go away from zero and to_chars to the even digit.
bool exactHalf(double x, int decimals) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals + 60);
  const std::string s(buf, r.ptr);
  const std::string tail = s.substr(s.find('.') + 1 + static_cast<size_t>(decimals));
  return tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos;
}

// Away from exact halves the patterns round exactly as the standard library
// does on the exact binary value.
TEST(Patterns, AgreeWithToCharsOnRandomValues) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mag(-6, 6);
  std::uniform_int_distribution<int> sign(0, 1);
  const NumberPattern fixed[] = {patterns::kFixed4, patterns::kFixed2, patterns::kFixed3};
  for (int i = 0; i < 200000; ++i) {
    const double x = (sign(rng) ? -1 : 1) * std::pow(10.0, mag(rng));
    for (const auto& p : fixed) {
      if (exactHalf(x, p.maxDecimals)) continue;
      char buf[128];
      auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, p.maxDecimals);
      std::string expected(buf, r.ptr);
      if (expected.find_first_not_of("-0.") == std::string::npos && expected[0] == '-')
        expected.erase(0, 1);
      ASSERT_EQ(formatNumber(x, p), expected) << x;
    }
    // Twelve decimals of a single, as the solid export writes them.
    const double f = static_cast<float>(x);
    if (exactHalf(f, 12)) continue;
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed, 12);
    std::string expected(buf, r.ptr);
    while (expected.back() == '0' && expected[expected.size() - 2] != '.') expected.pop_back();
    if (expected.find_first_not_of("-0.") == std::string::npos && expected[0] == '-')
      expected.erase(0, 1);
    ASSERT_EQ(formatNumber(f, patterns::kUpTo12), expected) << f;
  }
}

// The pattern's text worked out from the exact decimal expansion of x (every
// double has at most 1074 decimals): round half away from zero, drop the
// trailing zeros beyond the minimum, pad the integer part.
std::string fromExpansion(double x, const NumberPattern& p) {
  static char buf[2000];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, 1100);
  const std::string s(buf, r.ptr);
  const size_t dot = s.find('.');
  std::string kept = s.substr(0, dot) + s.substr(dot + 1, static_cast<size_t>(p.maxDecimals));
  if (s[dot + 1 + static_cast<size_t>(p.maxDecimals)] >= '5') {
    size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    if (k == 0) kept.insert(kept.begin(), '1');
    else ++kept[k - 1];
  }
  std::string whole = kept.substr(0, kept.size() - static_cast<size_t>(p.maxDecimals));
  std::string decimals = kept.substr(whole.size());
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  while (static_cast<int>(decimals.size()) > p.minDecimals && decimals.back() == '0')
    decimals.pop_back();
  if (whole.empty() && decimals.empty()) whole = "0";
  while (static_cast<int>(whole.size()) < p.minIntDigits) whole.insert(whole.begin(), '0');
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  return (std::signbit(x) && !zero ? "-" : "") + whole + (decimals.empty() ? "" : "." + decimals);
}

// The patterns of up to four decimals take a short path of their own: it must
// give the exact expansion's text everywhere, most of all at exact halves, on
// either side of a rounding edge, at a carry into the integer part and where
// the value grows too large for the short path.
TEST(Patterns, ShortPatternsAgreeWithTheExactExpansion) {
  using namespace patterns;
  const NumberPattern shortPatterns[] = {kFixed4,  kUpTo4,  kFixed2,    kThreeDotOne, kFixed1,
                                         kInteger, kFixed3, {0, 0, 4},  {0, 1, 2},    {5, 0, 3}};
  std::vector<double> xs = {0.0,         -0.0,       1e-300,        -1e-300,        9999.99995,
                            99999999.5,  1e8,        4503599627.37, 9.99995,        9.5,
                            0.99995,     9.9999,     99999999.49,   9999999.99995,
                            5e-5,        4.9999999e-5, 31 * 0.00005 /* x 10^4 + 0.5 rounds to 16 */};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mag(-7, 9);
  std::uniform_int_distribution<std::int64_t> step(0, 2000000000);
  for (int i = 0; i < 20000; ++i) {
    const double random = std::pow(10.0, mag(rng));
    xs.push_back(random);
    xs.push_back(static_cast<float>(random - 1.0));  // heights as the grid holds them
    // Halves and the doubles on either side at every number of decimals.
    const int d = i % 5;
    const double half = (static_cast<double>(step(rng) % (i % 2 ? 20000 : 2000000000)) + 0.5) /
                        std::pow(10.0, d);
    xs.push_back(half);
    xs.push_back(std::nextafter(half, 0.0));
    xs.push_back(std::nextafter(half, 1e300));
  }
  // Binary halves, exact at every number of decimals up to four.
  for (int k = 0; k < 4000; ++k) xs.push_back(k + 0.5), xs.push_back(k / 32.0);
  for (const double x : xs)
    for (const double v : {x, -x})
      for (const auto& p : shortPatterns)
        ASSERT_EQ(formatNumber(v, p), fromExpansion(v, p))
            << v << " " << p.minIntDigits << "," << p.minDecimals << "," << p.maxDecimals;
}

// Switches the process to a locale whose decimal separator is a comma: an
// installed one, or one compiled into `dir` from the system's locale sources.
bool useCommaLocale(const std::filesystem::path& dir) {
  auto comma = [] { return std::string(std::localeconv()->decimal_point) == ","; };
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name) && comma()) return true;
  const std::string make =
      "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) == -1) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") && comma();
}

TEST(Patterns, IgnoreTheLocale) {
  test::TempFolder dir;
  const bool switched = useCommaLocale(dir.path());
  const std::string pattern = formatNumber(1.5, patterns::kFixed4);
  const std::string plain = plainNumber(-0.25);
  const std::string small = plainNumber(1e-5);
  const double read = val("1.5");
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma (package locales)";
  EXPECT_EQ(pattern, "1.5000");
  EXPECT_EQ(plain, "-0.25");
  EXPECT_EQ(small, " 1E-05");
  EXPECT_DOUBLE_EQ(read, 1.5);
}

TEST(PlainNumber, LeadingBlankForNonNegative) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {{0, " 0"},          {12.5, " 12.5"},  {-0.25, "-0.25"},
                        {1.0 / 3, " 0.333333333333333"},     {3, " 3"},
                        {-2000, "-2000"},   {1e20, " 1E+20"}, {0.0001, " 0.0001"},
                        {1e-5, " 1E-05"},   {-123456789012345.0, "-123456789012345"},
                        {999999999999999.6, " 1E+15"},  // 15 digits round up to 1E+15
                        {-0.1 - 0.2, "-0.3"}};
  for (const auto& c : cases) EXPECT_EQ(plainNumber(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace qv

#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Reads the number at the start of a value text the way every setting is read:
// blanks, tabs and line feeds are skipped anywhere; then a sign, digits, one
// full stop and an exponent (E or D) up to the first character that does not
// fit. "&H" and "&O" (any case) start a hexadecimal or octal integer; up to
// four hexadecimal digits (octal: up to &O177777) are a 16-bit two's-complement
// value, more a 32-bit one, and a value wider than 32 bits is returned as it
// is. A text without a number reads as 0.
double val(std::string_view text);

// The number a typed text holds when the whole text, blanks around it aside,
// is one decimal number (sign, digits with at most one full stop, an optional
// exponent); nothing for an empty text or one with anything else in it.
std::optional<double> completeNumber(std::string_view text);

// The nearest integer, halves going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Both roundings saturate beyond the 64-bit range; NaN gives 0.
std::int64_t roundhalfeven(double x);
// The integer part of x + 0.5 (towards minus infinity, like Int()).
std::int64_t roundhalfup(double x);

// Fixed-point patterns: at least `minIntDigits` digits before the full stop,
// `minDecimals` to `maxDecimals` after it (trailing zeros beyond the minimum
// are dropped; no full stop when maxDecimals is 0). Rounding is to the nearest,
// an exact half going away from zero; a value that rounds to zero has no
// minus sign. The full stop is used whatever the locale.
struct NumberPattern {
  int minIntDigits;
  int minDecimals;
  int maxDecimals;
};

namespace patterns {
inline constexpr NumberPattern kFixed4{1, 4, 4};       // "0.0000"  (also "#0.0000")
inline constexpr NumberPattern kUpTo4{1, 1, 4};        // "0.0###"
inline constexpr NumberPattern kUpTo12{1, 1, 12};      // "0.0###########"
inline constexpr NumberPattern kFixed2{1, 2, 2};       // "#0.00"
inline constexpr NumberPattern kThreeDotOne{3, 1, 1};  // "000.0"
inline constexpr NumberPattern kFixed1{1, 1, 1};       // "0.0"
inline constexpr NumberPattern kInteger{1, 0, 0};      // "0"
inline constexpr NumberPattern kFixed3{1, 3, 3};       // "0.000"
}  // namespace patterns

// Appends the formatted number to `out` (each height of the scan file).
void appendNumber(std::string& out, double x, const NumberPattern& p);
std::string formatNumber(double x, const NumberPattern& p);

namespace number_text {
// "00" to "99": digits go two at a time.
extern const char kDigitPairs[201];
// The integer part `whole` (below 10^8) at buf + len, at least p.minIntDigits
// digits (up to 16), none for zero when decimals follow and the pattern asks
// for none; returns the new length.
int putWhole(char* buf, int len, std::uint32_t whole, int decimals, const NumberPattern& p);
// formatNumberTo for what its short path leaves: more than four decimals,
// values of 10^8 units and more, NaN and infinities.
int formatLong(char* buf, double x, const NumberPattern& p);
}  // namespace number_text

// Writes the text into `buf` (at least 64 bytes) and returns its length.
// Inline: the exports call it for every height with a constant pattern, and
// the usual case (up to four decimals, under 10^8 units) then turns into a few
// multiplications with no division by a power of ten left.
inline int formatNumberTo(char* buf, double x, const NumberPattern& p) {
  constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4};
  constexpr std::uint32_t kScaleInt[] = {1, 10, 100, 1000, 10000};
  if (p.maxDecimals < 0 || p.maxDecimals > 4 || p.minIntDigits > 16)
    return number_text::formatLong(buf, x, p);
  const double scale = kScale[p.maxDecimals];
  const double a = std::fabs(x);
  const double prod = a * scale;
  // Rounds to fewer than 10^8 units (NaN fails the comparison).
  if (!(prod < 99999999.5)) return number_text::formatLong(buf, x, p);
  // prod + 0.5 is not negative: the conversion is its floor, which rounds
  // every half up (where the sum rounds, it rounds up to a power of two, which
  // is where the floor lies anyway). prod lies within half an ulp of a * 10^d,
  // so only at an exact half does the sign of the difference count (a product
  // just below an integer has no fraction and stays at it).
  const double up = prod + 0.5;
  auto units = static_cast<std::uint32_t>(static_cast<std::int32_t>(up));
  if (static_cast<double>(units) - 0.5 == prod && std::fma(a, scale, -prod) < 0.0) --units;

  int len = 0;
  buf[0] = '-';
  if (std::signbit(x) && units != 0) len = 1;
  const std::uint32_t intPart = units / kScaleInt[p.maxDecimals];
  // The decimals as four digits, zeros after the pattern's last one, as one
  // little-endian word: its high bytes are the last digits.
  const std::uint32_t dec =
      (units - intPart * kScaleInt[p.maxDecimals]) * kScaleInt[4 - p.maxDecimals];
  std::uint16_t hi, lo;
  std::memcpy(&hi, number_text::kDigitPairs + 2 * (dec / 100), 2);
  std::memcpy(&lo, number_text::kDigitPairs + 2 * (dec % 100), 2);
  const std::uint32_t word = hi | static_cast<std::uint32_t>(lo) << 16;
  static_assert(std::endian::native == std::endian::little);
  const std::uint32_t notZero = word ^ 0x30303030u;  // a zero byte for each '0'
  const int significant =
      notZero == 0 ? 0
                   : 4 - static_cast<int>(static_cast<unsigned>(std::countl_zero(notZero)) >> 3);
  const int decimals = significant > p.minDecimals ? significant : p.minDecimals;
  if (intPart < 10 && p.minIntDigits <= 1) {
    // The usual height: one digit or none, written in place.
    buf[len] = static_cast<char>('0' + intPart);
    len += intPart != 0 || decimals == 0 || p.minIntDigits == 1;
  } else {
    len = number_text::putWhole(buf, len, intPart, decimals, p);
  }
  if (decimals > 0) {
    buf[len] = '.';
    std::memcpy(buf + len + 1, &word, 4);
    len += 1 + decimals;
  }
  return len;
}

// The plain decimal text of a number: up to 15 significant digits, a minus
// sign for negative values and one blank in front of zero and positive values
// (" 12.5", "-0.25").
std::string plainNumber(double x);

// The shortest text that reads back to exactly the same value ("0.1", "-5e-04"
// for a float). Floats are written as floats, so 0.1f gives "0.1".
template <typename T>
std::string shortestNumber(T x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// The shortest text without an exponent that reads back to exactly the same
// value (0.0001f gives "0.0001"): numbers a file gives for others to read.
template <typename T>
std::string exactNumber(T x) {
  char buf[1100];  // room for the longest double, the smallest subnormal
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace qv

#pragma once

#include <charconv>
#include <cstdint>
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
// Writes the text into `buf` (at least 64 bytes) and returns its length.
int formatNumberTo(char* buf, double x, const NumberPattern& p);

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

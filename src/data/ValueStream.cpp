#include "data/ValueStream.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/StreamInput.h"

namespace qv {

namespace {

constexpr size_t kBlock = 1 << 20;
// No number of a data file comes near this; a longer run of characters is junk.
constexpr size_t kLongestValue = 4096;

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

inline bool isDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}
inline bool endsValue(char c) {
  constexpr std::uint64_t kBits =
      (1ull << '\t') | (1ull << '\n') | (1ull << '\r') | (1ull << ' ') | (1ull << ',');
  const auto u = static_cast<unsigned char>(c);
  return u <= ',' && ((kBits >> u) & 1u) != 0;
}

// A number split into its decimal parts: mantissa x 10^exponent when
// `exact`; otherwise more digits were given than the mantissa holds.
struct Decimal {
  bool negative = false;
  std::uint64_t mantissa = 0;
  int exponent = 0;
  bool exact = true;
};

bool split(const char* p, const char* e, Decimal& d) {
  if (p < e && (*p == '+' || *p == '-')) d.negative = *p++ == '-';
  int digits = 0;
  bool any = false;
  auto take = [&](int digit, bool fraction) {
    any = true;
    if (d.mantissa == 0 && digit == 0) {
      if (fraction) --d.exponent;
      return;
    }
    if (digits < 19) {
      d.mantissa = d.mantissa * 10 + static_cast<unsigned>(digit);
      ++digits;
      if (fraction) --d.exponent;
    } else {
      if (!fraction) ++d.exponent;
      if (digit != 0) d.exact = false;
    }
  };
  while (p < e && isDigit(*p)) take(*p++ - '0', false);
  if (p < e && *p == '.') {
    ++p;
    while (p < e && isDigit(*p)) take(*p++ - '0', true);
  }
  if (!any) return false;
  if (p < e && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
    ++p;
    bool negativeExp = false;
    if (p < e && (*p == '+' || *p == '-')) negativeExp = *p++ == '-';
    if (p == e || !isDigit(*p)) return false;
    int x = 0;
    while (p < e && isDigit(*p)) {
      if (x < 100000) x = x * 10 + (*p - '0');
      ++p;
    }
    d.exponent += negativeExp ? -x : x;
  }
  return p == e;
}

// Whether the number's size is below 1: a number out of range is then too
// small to tell from zero, otherwise too large to hold.
bool belowOne(const Decimal& d) {
  int digits = 0;
  for (std::uint64_t m = d.mantissa; m != 0; m /= 10) ++digits;
  return digits + d.exponent <= 0;
}

// The careful way, for the rare numbers the quick paths cannot round exactly.
template <typename T>
bool slowParse(const char* b, const char* e, const Decimal& d, T& value) {
  std::string s;
  s.reserve(static_cast<size_t>(e - b));
  for (const char* p = b; p < e; ++p) {
    const char c = *p;
    if (c == '+' && p == b) continue;
    s.push_back(c == 'd' || c == 'D' ? 'e' : c);
  }
  const char* first = s.data();
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++first;
  T v{};
  const auto r = std::from_chars(first, s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to tell from zero reads as zero, written with an exponent or
    // not; too large is no value we can hold.
    if (!belowOne(d)) return false;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

bool quickDouble(const Decimal& d, double& value) {
  if (!d.exact || d.mantissa > (1ull << 53) || d.exponent < -22 || d.exponent > 22) return false;
  const double m = static_cast<double>(d.mantissa);
  const double v = d.exponent < 0 ? m / kPow10[-d.exponent] : m * kPow10[d.exponent];
  value = d.negative ? -v : v;
  return true;
}

bool floatOf(const Decimal& d, float& value) {
  if (d.exact && d.mantissa <= (1u << 24) && d.exponent >= -10 && d.exponent <= 10) {
    // Both operands are exact in single precision: one correctly rounded step.
    const float m = static_cast<float>(d.mantissa);
    const float v = d.exponent < 0 ? m / kPow10f[-d.exponent] : m * kPow10f[d.exponent];
    value = d.negative ? -v : v;
    return true;
  }
  double wide;
  if (!quickDouble(d, wide)) return false;
  // Rounding the correctly rounded double once more gives the correctly
  // rounded float, unless the double sits exactly halfway between two floats.
  const float f = static_cast<float>(wide);
  if (!std::isfinite(f)) return false;
  const double lower = static_cast<double>(f);
  if (lower != wide) {
    const float other = std::nextafter(f, wide > lower ? std::numeric_limits<float>::infinity()
                                                       : -std::numeric_limits<float>::infinity());
    if (std::fabs(wide - lower) == std::fabs(static_cast<double>(other) - wide)) return false;
  }
  value = f;
  return true;
}

constexpr std::ptrdiff_t kQuickRoom = 64;

// Four decimal digits, as a data file's "0.0000" has after the full stop,
// checked and converted at once (the first digit in the lowest byte).
bool fourDigits(std::uint32_t w) {
  return (w & 0xF0F0F0F0u) == 0x30303030u && ((w + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u;
}
std::uint32_t valueOfFour(std::uint32_t w) {
  w -= 0x30303030u;
  w = w * 10 + (w >> 8);  // bytes 0 and 2: the two-digit pairs
  return ((w & 0x00FF00FFu) * (1u + (100u << 16))) >> 16;
}

// The value a data file is made of ("-0.1234" after a line end), read in
// place from a block with at least kQuickRoom bytes left: at most 7 digits
// are exact in single precision, so one division rounds correctly. Returns
// where the value ends (after its CR LF when the whole line was checked), or
// nullptr to leave it to the general path.
[[gnu::always_inline]] inline const char* commonValue(const char* p, float& value) {
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  const bool negative = *p == '-';
  p += negative;
  if constexpr (std::endian::native == std::endian::little) {
    // The line exactly as the scan writes it, "d.dddd" and CR LF, checked
    // in one go: '.', CR and LF in their places, digits in the others.
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr std::uint64_t kFixedMask = 0xFFFF00000000FF00u, kFixed = 0x0A0D000000002E00u;
    constexpr std::uint64_t kDigitMask = 0x0000F0F0F0F000F0u, kDigits = 0x0000303030300030u;
    if ((w & kFixedMask) == kFixed && (w & kDigitMask) == kDigits &&
        ((w + 0x0000060606060006u) & kDigitMask) == kDigits) {
      const auto m = static_cast<std::uint32_t>(w & 0x0F) * 10000 +
                     valueOfFour(static_cast<std::uint32_t>(w >> 16));
      const float v = static_cast<float>(m) / 1e4f;
      value = negative ? -v : v;
      return p + 8;  // its line end too
    }
  }
  std::uint32_t m = 0;
  const char* const d0 = p;
  if (isDigit(p[0]) && p[1] == '.') {
    m = static_cast<std::uint32_t>(*p++ - '0');  // heights are mostly below 10
  } else {
    while (isDigit(*p) && p - d0 < 8) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0');
  }
  const auto intDigits = p - d0;
  std::ptrdiff_t fraction = 0;
  if (*p == '.') {
    const char* const f = ++p;
    std::uint32_t four = 0;
    if constexpr (std::endian::native == std::endian::little) std::memcpy(&four, f, 4);
    if (std::endian::native == std::endian::little && fourDigits(four) && !isDigit(f[4])) {
      m = m * 10000 + valueOfFour(four);
      p += 4;
    } else {
      while (isDigit(*p) && p - f < 8) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0');
    }
    fraction = p - f;
  }
  const auto digits = intDigits + fraction;
  if (digits == 0 || digits > 7 || !endsValue(*p)) return nullptr;
  const float v = static_cast<float>(m) / kPow10f[fraction];
  value = negative ? -v : v;
  return p;
}

}  // namespace

ValueStream::Status ValueStream::nextFloat(float& value) {
  if (static_cast<std::ptrdiff_t>(end_ - pos_) >= kQuickRoom) {
    if (const char* e = commonValue(buf_.data() + pos_, value)) {
      pos_ = static_cast<size_t>(e - buf_.data());
      commaAllowed_ = e[-1] != '\n';
      lastEnded_ = true;
      return Status::Ok;
    }
  }
  return nextInGeneral(value);
}

int ValueStream::nextFloats(float* out, int count) {
  int k = 0;
  while (k < count) {
    const char* p = buf_.data() + pos_;
    const char* const end = buf_.data() + end_;
    const int first = k;
    while (k < count && end - p >= kQuickRoom) {
      const char* e = commonValue(p, out[k]);
      if (!e) break;
      p = e;
      ++k;
    }
    pos_ = static_cast<size_t>(p - buf_.data());
    // A comma may follow a value, not a line end.
    if (k > first) {
      commaAllowed_ = p[-1] != '\n';
      lastEnded_ = true;  // the quick path takes only values followed by their end
    }
    if (k == count) break;
    shortBy_ = nextInGeneral(out[k]);
    if (shortBy_ != Status::Ok) break;
    ++k;
  }
  return k;
}

ValueStream::ValueStream(std::FILE* file) : file_(file), buf_(kBlock) {
  widenPipe(file_);
}

bool ValueStream::refill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  // What a pipe holds is worked on at once, while its writer fills it again.
  const long n = readSome(file_, buf_.data() + end_, buf_.size() - end_);
  if (n <= 0) {
    eof_ = true;
    failed_ = n < 0;
    return false;
  }
  end_ += static_cast<size_t>(n);
  return true;
}

ValueStream::Status ValueStream::token(const char*& begin, const char*& end) {
  for (;;) {
    if (pos_ == end_ && !refill()) return failed_ ? Status::Bad : Status::End;
    const char c = buf_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == '\r' || c == '\n') {
      commaAllowed_ = false;
      ++pos_;
    } else if (c == ',') {
      if (!commaAllowed_) return Status::Bad;
      commaAllowed_ = false;
      ++pos_;
    } else {
      break;
    }
  }
  size_t k = pos_;
  for (;;) {
    const char* data = buf_.data();
    while (k < end_ && !endsValue(data[k])) ++k;
    // Checked wherever the value lies, not only where it crosses a block.
    if (k - pos_ > kLongestValue) return Status::Bad;
    if (k < end_ || eof_) break;
    const size_t offset = k - pos_;
    if (!refill() && failed_) return Status::Bad;
    k = pos_ + offset;
  }
  begin = buf_.data() + pos_;
  end = buf_.data() + k;
  pos_ = k;
  commaAllowed_ = true;
  lastEnded_ = k < end_;
  return Status::Ok;
}

template <typename T>
ValueStream::Status ValueStream::nextInGeneral(T& value) {
  const char* b;
  const char* e;
  const Status s = token(b, e);
  if (s != Status::Ok) return s;
  Decimal d;
  if (!split(b, e, d)) return Status::Bad;
  bool quick;
  if constexpr (std::is_same_v<T, float>)
    quick = floatOf(d, value);
  else
    quick = quickDouble(d, value);
  return quick || slowParse(b, e, d, value) ? Status::Ok : Status::Bad;
}

ValueStream::Status ValueStream::nextDouble(double& value) {
  return nextInGeneral(value);
}

}  // namespace qv

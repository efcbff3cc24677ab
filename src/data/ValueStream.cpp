#include "data/ValueStream.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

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
  return c == '\r' || c == '\n' || c == ',' || c == ' ' || c == '\t';
}

using Decimal = ValueStream::Decimal;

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

// The careful way, for the rare numbers the quick paths cannot round exactly.
template <typename T>
bool slowParse(const char* b, const char* e, T& value) {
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
    // Too small to tell from zero reads as zero; too large is no value we can hold.
    const size_t ePos = s.find('e');
    if (ePos == std::string::npos || s.find('-', ePos) == std::string::npos) return false;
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

bool quickFloat(const Decimal& d, float& value) {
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

}  // namespace

ValueStream::ValueStream(std::FILE* file) : file_(file), buf_(kBlock) {}

bool ValueStream::refill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
  const size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

ValueStream::Status ValueStream::token(const char*& begin, const char*& end) {
  for (;;) {
    if (pos_ == end_ && !refill()) return std::ferror(file_) ? Status::Bad : Status::End;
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
    if (k < end_ || eof_) break;
    if (k - pos_ > kLongestValue) return Status::Bad;
    const size_t offset = k - pos_;
    if (!refill()) {
      if (std::ferror(file_)) return Status::Bad;
    }
    k = pos_ + offset;
  }
  begin = buf_.data() + pos_;
  end = buf_.data() + k;
  pos_ = k;
  commaAllowed_ = true;
  return Status::Ok;
}

ValueStream::Status ValueStream::nextDouble(double& value) {
  const char* b;
  const char* e;
  const Status s = token(b, e);
  if (s != Status::Ok) return s;
  Decimal d;
  if (!split(b, e, d)) return Status::Bad;
  if (quickDouble(d, value)) return Status::Ok;
  return slowParse(b, e, value) ? Status::Ok : Status::Bad;
}

ValueStream::Status ValueStream::nextFloatInGeneral(float& value) {
  const char* b;
  const char* e;
  const Status s = token(b, e);
  if (s != Status::Ok) return s;
  Decimal d;
  if (!split(b, e, d)) return Status::Bad;
  if (quickFloat(d, value)) return Status::Ok;
  return slowParse(b, e, value) ? Status::Ok : Status::Bad;
}

}  // namespace qv

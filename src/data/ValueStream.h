#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace qv {

// The numbers of a scan data file, read in large blocks. A value is a decimal
// number (sign, digits, a full stop, an exponent with E or D); values are
// separated by line ends (CR LF, LF or CR), by one comma, or by blanks.
// Anything else where a number belongs, an empty value between two commas
// included, is a bad value. Numbers read exactly as the nearest double or
// single-precision value.
class ValueStream {
 public:
  enum class Status { Ok, End, Bad };
  // A number split into its decimal parts: mantissa x 10^exponent when
  // `exact`; otherwise more digits were given than the mantissa holds.
  struct Decimal {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int exponent = 0;
    bool exact = true;
  };

  explicit ValueStream(std::FILE* file);
  Status nextDouble(double& value);
  Status nextFloat(float& value) {
    // The value a data file is made of ("-0.1234" after a line end), read in
    // place: at most 7 digits are exact in single precision, so one division
    // rounds correctly. Everything else takes the general path.
    if (end_ - pos_ >= 64) {
      const char* const start = buf_.data() + pos_;
      const char* p = start;
      if (*p == '\r') ++p;
      if (*p == '\n') ++p;
      const bool negative = *p == '-';
      p += negative;
      std::uint32_t m = 0;
      const char* const d0 = p;
      while (digit(*p) && p - d0 < 8) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0');
      const long intDigits = p - d0;
      long fraction = 0;
      if (*p == '.') {
        const char* const f = ++p;
        while (digit(*p) && p - f < 8) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0');
        fraction = p - f;
      }
      const long digits = intDigits + fraction;
      if (digits > 0 && digits <= 7 && separator(*p)) {
        const float v = static_cast<float>(m) / kTens[fraction];
        value = negative ? -v : v;
        pos_ += static_cast<size_t>(p - start);
        commaAllowed_ = true;
        return Status::Ok;
      }
    }
    return nextFloatInGeneral(value);
  }
  // Bytes of the file taken by the values read so far.
  std::uint64_t consumed() const { return base_ + pos_; }

 private:
  static bool digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
  static bool separator(char c) {
    return c == '\r' || c == '\n' || c == ',' || c == ' ' || c == '\t';
  }
  static constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
  Status nextFloatInGeneral(float& value);
  Status token(const char*& begin, const char*& end);
  bool refill();
  std::FILE* file_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  std::uint64_t base_ = 0;
  bool eof_ = false;
  bool commaAllowed_ = false;
};

}  // namespace qv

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
  Status nextFloat(float& value);
  // Bytes of the file taken by the values read so far.
  std::uint64_t consumed() const { return base_ + pos_; }

 private:
  // The common value ("-0.1234") read straight from the block: where it ends,
  // or 0 when the general path must read it.
  size_t quickToken(Decimal& d) const;
  void take(size_t end);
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

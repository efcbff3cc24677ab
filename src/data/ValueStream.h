#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace qv {

// The numbers of a scan data file, read in large blocks (from a pipe, as
// they come). A value is a decimal
// number (sign, digits, a full stop, an exponent with E or D); values are
// separated by line ends (CR LF, LF or CR), by one comma, or by blanks.
// Anything else where a number belongs, an empty value between two commas
// included, is a bad value. Numbers read exactly as the nearest double or
// single-precision value.
class ValueStream {
 public:
  enum class Status { Ok, End, Bad };

  explicit ValueStream(std::FILE* file);
  Status nextDouble(double& value);
  Status nextFloat(float& value);
  // Reads up to `count` values into `out`; returns how many were read (fewer
  // at a bad value or at the end of the file).
  int nextFloats(float* out, int count);
  // Why the last nextFloats gave fewer than asked: End or Bad.
  Status shortBy() const { return shortBy_; }
  // Bytes of the file taken by the values read so far.
  std::uint64_t consumed() const { return base_ + pos_; }
  // Whether the last value read was followed by a character that ends it;
  // false for one the file ends in, which may have been cut short.
  bool lastEnded() const { return lastEnded_; }

 private:
  // Any value the grammar allows, as a double or a float.
  template <typename T>
  Status nextInGeneral(T& value);
  Status token(const char*& begin, const char*& end);
  bool refill();
  std::FILE* file_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  std::uint64_t base_ = 0;
  bool eof_ = false;
  bool failed_ = false;  // a read of the file failed
  bool commaAllowed_ = false;
  bool lastEnded_ = false;
  Status shortBy_ = Status::Ok;
};

}  // namespace qv

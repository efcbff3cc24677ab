#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// The MD5 digest of a stream of bytes: the checksum some interchange formats
// require beside their data (X3P names the MD5 of its data and of its
// description). A checksum against accidents, not a protection.
class Md5 {
 public:
  Md5();
  void add(const void* data, size_t n);
  // The digest of everything added; the object is spent afterwards.
  std::array<std::uint8_t, 16> finish();
  // The digest as 32 lower-case hexadecimal digits, as md5sum prints it.
  static std::string hex(const std::array<std::uint8_t, 16>& digest);

 private:
  void block(const std::uint8_t* p);

  std::uint32_t state_[4];
  std::uint64_t length_ = 0;  // bytes added
  std::uint8_t pending_[64];
  size_t used_ = 0;           // bytes of pending_ that wait for a whole block
};

}  // namespace qv

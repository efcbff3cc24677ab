#pragma once

#include <bit>
#include <cstdint>

namespace qv {

// Numbers of the binary formats, written byte by byte so that the files are
// the same whatever machine writes them.
inline char* putLe(char* o, std::uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) *o++ = static_cast<char>((v >> (8 * k)) & 0xFF);
  return o;
}

inline char* putLe32(char* o, std::uint32_t v) {
  return putLe(o, v, 4);
}

inline char* putLeFloat(char* o, float v) {
  return putLe32(o, std::bit_cast<std::uint32_t>(v));
}

inline char* putLeDouble(char* o, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  o = putLe32(o, static_cast<std::uint32_t>(bits));
  return putLe32(o, static_cast<std::uint32_t>(bits >> 32));
}

inline char* putBe32(char* o, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) *o++ = static_cast<char>((v >> (8 * k)) & 0xFF);
  return o;
}

}  // namespace qv

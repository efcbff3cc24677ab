/*
 * Computes an MD5 digest incrementally: add gathers bytes into 64-byte blocks and compresses each
 * full one, finish pads the message and appends its bit length, then reads the state out
 * little-endian, and hex spells the result.
 */
#include "data/Md5.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// The per-step constants: the integer part of |sin(k + 1)| x 2^32.
struct SineTable {
  std::uint32_t k[64];
  SineTable() {
    for (int i = 0; i < 64; ++i)
      k[i] = static_cast<std::uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
  }
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

Md5::Md5() : state_{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u}, pending_{} {}

void Md5::block(const std::uint8_t* p) {
  // Built once, on the first block.
  static const SineTable sine;
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = le32(p + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    // Four rounds of 16 steps, each with its own mixing function and word order: at i = 17, g = (5
    // x 17 + 1) % 16 = 6.
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    f += a + sine.k[i] + m[g];
    a = d;
    d = c;
    c = b;
    // At i = 17 the rotation is kShift[1][1] = 9.
    b += std::rotl(f, kShift[i / 16][i % 4]);
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::add(const void* data, size_t n) {
  auto p = static_cast<const std::uint8_t*>(data);
  length_ += n;
  if (used_ > 0) {
    // Tops up a partial block first; if it is still short, nothing more is hashed.
    const size_t take = std::min(n, sizeof pending_ - used_);
    std::memcpy(pending_ + used_, p, take);
    used_ += take;
    p += take;
    n -= take;
    if (used_ < sizeof pending_) return;
    block(pending_);
    used_ = 0;
  }
  // Whole blocks are hashed straight from the input; the rest waits in pending_.
  for (; n >= 64; p += 64, n -= 64) block(p);
  std::memcpy(pending_, p, n);
  used_ = n;
}

std::array<std::uint8_t, 16> Md5::finish() {
  // A one bit, zeros up to 8 bytes short of a block, the length in bits.
  const std::uint64_t bits = length_ * 8;
  std::uint8_t tail[72] = {0x80};
  // The tail ends the message on a block boundary: used_ = 10 gives 45 zeros and 54 bytes, to 64;
  // used_ = 60 needs a second block, 59 zeros and 68 bytes, to 128.
  const size_t zeros = (used_ < 56 ? 56 - used_ : 120 - used_) - 1;
  for (int k = 0; k < 8; ++k) tail[1 + zeros + k] = static_cast<std::uint8_t>(bits >> (8 * k));
  add(tail, 1 + zeros + 8);
  std::array<std::uint8_t, 16> digest{};
  for (int w = 0; w < 4; ++w)
    for (int k = 0; k < 4; ++k) digest[4 * w + k] = static_cast<std::uint8_t>(state_[w] >> (8 * k));
  return digest;
}

std::string Md5::hex(const std::array<std::uint8_t, 16>& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace qv

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/Md5.h"

namespace qv {
namespace {

std::string md5Of(const std::string& bytes) {
  Md5 m;
  m.add(bytes.data(), bytes.size());
  return Md5::hex(m.finish());
}

// The test suite of RFC 1321, and lengths on both sides of the 56 bytes
// after which the padding takes a second block (digests as md5sum gives them).
TEST(Md5, GivesTheDigestsOfTheReferenceSuite) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
  };
  for (const auto& c : cases) EXPECT_EQ(md5Of(c.bytes), c.digest) << c.bytes.size() << " bytes";
}

// Bytes handed over in pieces of any size give the digest of the whole.
TEST(Md5, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  std::string bytes(5000, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7 + k / 13);
  const std::string whole = md5Of(bytes);
  for (size_t piece : {1, 3, 63, 64, 65, 1000}) {
    Md5 m;
    for (size_t at = 0; at < bytes.size(); at += piece)
      m.add(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(Md5::hex(m.finish()), whole) << piece;
  }
}

}  // namespace
}  // namespace qv

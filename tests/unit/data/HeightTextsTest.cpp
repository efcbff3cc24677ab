#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/HeightTexts.h"

namespace qv {
namespace {

std::string plain(float z) {
  char buf[64];
  return std::string(buf, static_cast<size_t>(formatNumberTo(buf, z, patterns::kUpTo4)));
}

// Puts each row's heights through one table, row after row, and compares
// every text with the formatter's own.
void expectSameTexts(const std::vector<std::vector<float>>& rows, const std::string& name) {
  HeightTexts<patterns::kUpTo4> texts;
  for (size_t r = 0; r < rows.size(); ++r) {
    auto row = texts.row();
    for (const float z : rows[r]) {
      char buf[64];
      const std::string text(buf, static_cast<size_t>(row.put(buf, z) - buf));
      ASSERT_EQ(text, plain(z)) << name << ", row " << r << ", height " << z;
    }
    texts.endRow(row, static_cast<int>(rows[r].size()));
  }
}

float withBits(std::uint32_t bits) {
  float z;
  std::memcpy(&z, &bits, sizeof z);
  return z;
}

// A height met again gives its own text, never that of another height kept
// in the same place: repeats, neighbours one bit apart, both zeros, texts too
// long to keep, NaN and infinities, heights that share a slot.
TEST(HeightTexts, EveryTextIsTheFormattersOwn) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> awkward = {0.0f,
                                -0.0f,
                                0.1234f,
                                -0.1234f,
                                0.00005f,
                                -0.00005f,
                                1.0f,
                                1.5f,
                                -1234.5678f,
                                9999999.0f,
                                -12345678.125f,
                                -1234567.125f,
                                1e20f,
                                inf,
                                -inf,
                                std::nanf(""),
                                withBits(0x3dfcb924),
                                withBits(0x3dfcb925),
                                withBits(0x3dfcb923)};
  // Heights whose keys fall in the same slot as 0.1234f's (the table has
  // 2^14 of them, picked by the top bits of key * 0x9E3779B1).
  const auto slot = [](float z) {
    std::uint32_t key;
    std::memcpy(&key, &z, sizeof key);
    return (key * 0x9E3779B1u) >> 18;
  };
  for (std::uint32_t bits = 0x3e000000; awkward.size() < 24; ++bits)
    if (slot(withBits(bits)) == slot(0.1234f)) awkward.push_back(withBits(bits));
  std::vector<float> twice = awkward;
  twice.insert(twice.end(), awkward.begin(), awkward.end());
  expectSameTexts({twice, twice, twice, twice}, "awkward heights");
}

// A scan's heights (few distinct values), then heights that are nearly all
// new (the table is given up after its first rows): the same texts either way.
TEST(HeightTexts, ScanHeightsAndScatteredHeightsGiveTheFormattersTexts) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> units(-5000, 5000);
  std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
  // More rows than the table takes to fill, so that the scattered ones give it up.
  std::vector<std::vector<float>> scan(12), scattered(12);
  for (auto& row : scan)
    for (int j = 0; j < 3000; ++j) row.push_back(static_cast<float>(units(rng)) / 10000.0f);
  for (auto& row : scattered)
    for (int j = 0; j < 3000; ++j) row.push_back(any(rng));
  expectSameTexts(scan, "scan heights");
  expectSameTexts(scattered, "scattered heights");
  std::vector<std::vector<float>> both = scattered;
  both.insert(both.end(), scan.begin(), scan.end());
  expectSameTexts(both, "scattered, then scan heights");
}

}  // namespace
}  // namespace qv

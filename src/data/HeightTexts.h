#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "text/NumberText.h"

namespace qv {

// The texts of the heights an export writes in pattern P, kept by value. A
// scan holds few distinct heights (the probe's range at the data file's four
// decimals), so nearly every height of a large grid has been written before
// and its text is copied instead of made again. Where the heights vary too
// much for that (more than a sixth of a row's heights not found once the
// first rows have filled the table: beyond that the failed lookups cost more
// than the found ones save), the table is given up and every text made afresh.
template <const NumberPattern& P>
class HeightTexts {
  static constexpr int kBits = 14;  // 16,384 texts, 256 KB
  static constexpr size_t kEntries = size_t{1} << kBits;
  static constexpr int kWarmRows = 8;
  static constexpr int kLength = 11;  // where an entry keeps its text's length
  // A text of up to 11 bytes and the bits of its height: copied whole.
  struct Entry {
    char text[12];
    std::uint32_t key;
  };
  static_assert(sizeof(Entry) == 16);

 public:
  // Every entry starts as the text of 0.0f: right for its key in any slot.
  HeightTexts() : entries_(kEntries, zeroEntry()) {}

  // One row's use of the table, a copy kept apart from the table: the bytes
  // an export writes through a char pointer might alias the table's own
  // members, which would then be read again at every height.
  class Row {
   public:
    // Writes the text of z at o (room for 64 bytes) and returns its end.
    char* put(char* o, float z) {
      if (!kept_) return o + formatNumberTo(o, z, P);
      std::uint32_t key;
      std::memcpy(&key, &z, sizeof key);
      Entry& e = entries_[(key * 0x9E3779B1u) >> (32 - kBits)];
      if (e.key == key) {
        std::memcpy(o, &e, sizeof e);
        return o + e.text[kLength];
      }
      return miss(o, z, key, e);
    }

   private:
    friend class HeightTexts;
    Row(Entry* entries, bool kept) : entries_(entries), kept_(kept) {}
    char* miss(char* o, float z, std::uint32_t key, Entry& e) {
      const int n = formatNumberTo(o, z, P);
      if (n <= kLength) {
        std::memcpy(e.text, o, kLength);
        e.text[kLength] = static_cast<char>(n);
        e.key = key;
      }
      ++misses_;
      return o + n;
    }
    Entry* entries_;
    bool kept_;
    int misses_ = 0;
  };

  Row row() { return Row(entries_.data(), kept_); }
  // After each row: `heights` is how many were put in it.
  void endRow(const Row& row, int heights) {
    if (++rows_ > kWarmRows && 6 * row.misses_ > heights) kept_ = false;
  }

 private:
  static Entry zeroEntry() {
    Entry zero{};
    char text[64];
    const int n = formatNumberTo(text, 0.0, P);
    std::memcpy(zero.text, text, static_cast<size_t>(n));
    zero.text[kLength] = static_cast<char>(n);
    return zero;
  }

  std::vector<Entry> entries_;
  bool kept_ = true;
  int rows_ = 0;
};

}  // namespace qv

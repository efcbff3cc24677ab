#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ExportWriter.h"

namespace qv {

// A zip archive of stored (uncompressed) entries written straight through an
// export's writer: each entry's size and CRC-32 are given before its bytes, so
// nothing is written twice and nothing is held. Every entry carries the same
// date (1980-01-01, the earliest a zip can hold), so the same contents make
// the same archive. Sizes and offsets are 32-bit: callers keep the archive
// below 4 GB (kMaxBytes).
class StoredZip {
 public:
  // What the whole archive may take, its directory included.
  static constexpr std::uint64_t kMaxBytes = 0xFFFFFFFFull;

  explicit StoredZip(ExportWriter& out) : out_(out) {}

  // An entry whose bytes are all at hand.
  void add(std::string_view name, std::string_view bytes);
  // Starts an entry of `size` bytes with that CRC-32; the caller then puts
  // exactly those bytes through the writer.
  void begin(std::string_view name, std::uint32_t size, std::uint32_t crc);
  // The central directory and its end record, after the last entry.
  void finish();

  // The CRC-32 the entries carry, continued from `crc` over the bytes.
  static std::uint32_t crc32(std::uint32_t crc, std::string_view bytes);

 private:
  struct Entry {
    std::string name;
    std::uint32_t size, crc, offset;
  };
  ExportWriter& out_;
  std::vector<Entry> entries_;
  std::uint64_t written_ = 0;  // bytes of the archive so far
};

}  // namespace qv

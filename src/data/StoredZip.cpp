/*
 * Writes a zip archive of uncompressed entries straight through an ExportWriter. begin writes an
 * entry's local header and records its name, size, CRC and offset. The caller then writes the
 * bytes, which begin has already counted in written_; add does both steps for bytes at hand.
 * finish is called once after the last entry and writes the central directory from the recorded
 * entries, followed by the end record that points at it.
 */
#include "data/StoredZip.h"

#include <zlib.h>

#include "data/ByteOrder.h"

namespace qv {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kVersion = 10;     // 1.0: stored entries, nothing newer
constexpr std::uint32_t kDate = 1 << 5 | 1;  // 1980-01-01 in the MS-DOS form; time 00:00

char* put16(char* o, std::uint32_t v) {
  return putLe(o, v, 2);
}

}  // namespace

// A crc of 0 starts a new CRC, as add does; a running value continues it over the next bytes.
std::uint32_t StoredZip::crc32(std::uint32_t crc, std::string_view bytes) {
  // zlib answers a null pointer with a new CRC's start value.
  if (bytes.empty()) return crc;
  return static_cast<std::uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

void StoredZip::begin(std::string_view name, std::uint32_t size, std::uint32_t crc) {
  // The offset is taken before written_ grows, so it points at this local header.
  entries_.push_back({std::string(name), size, crc, static_cast<std::uint32_t>(written_)});
  char* o = out_.room(30);
  o = putLe32(o, kLocalHeader);
  o = put16(o, kVersion);
  o = put16(o, 0);  // flags
  o = put16(o, 0);  // stored
  o = put16(o, 0);  // time
  o = put16(o, kDate);
  o = putLe32(o, crc);
  o = putLe32(o, size);  // compressed
  o = putLe32(o, size);
  o = put16(o, static_cast<std::uint32_t>(name.size()));
  o = put16(o, 0);  // no extra field
  out_.advance(o);
  out_.putAll(name);
  // The entry's bytes are counted ahead of being written, so the next entry's offset and the
  // directory's position hold only if that many bytes follow.
  written_ += 30 + name.size() + size;
}

void StoredZip::add(std::string_view name, std::string_view bytes) {
  begin(name, static_cast<std::uint32_t>(bytes.size()), crc32(0, bytes));
  out_.putAll(bytes);
}

void StoredZip::finish() {
  // For example, one entry named "a" of 5 bytes puts the directory at 30 + 1 + 5 = 36, with a
  // directory size of 46 + 1 = 47.
  const std::uint64_t directory = written_;
  for (const Entry& e : entries_) {
    char* o = out_.room(46);
    o = putLe32(o, kCentralHeader);
    o = put16(o, kVersion);  // made by: MS-DOS attributes, version 1.0
    o = put16(o, kVersion);
    // Flags, method (stored) and time are zero, as in the local header.
    o = put16(o, 0);
    o = put16(o, 0);
    o = put16(o, 0);
    o = put16(o, kDate);
    o = putLe32(o, e.crc);
    o = putLe32(o, e.size);
    o = putLe32(o, e.size);
    o = put16(o, static_cast<std::uint32_t>(e.name.size()));
    o = put16(o, 0);     // extra field
    o = put16(o, 0);     // comment
    o = put16(o, 0);     // disk
    o = put16(o, 0);     // internal attributes
    o = putLe32(o, 0);   // external attributes
    o = putLe32(o, e.offset);
    out_.advance(o);
    out_.putAll(e.name);
    written_ += 46 + e.name.size();
  }
  char* o = out_.room(22);
  o = putLe32(o, kEndOfDirectory);
  o = put16(o, 0);  // this disk
  o = put16(o, 0);  // the directory's disk
  o = put16(o, static_cast<std::uint32_t>(entries_.size()));
  o = put16(o, static_cast<std::uint32_t>(entries_.size()));
  // These 32-bit values are exact only while the archive stays within kMaxBytes.
  o = putLe32(o, static_cast<std::uint32_t>(written_ - directory));
  o = putLe32(o, static_cast<std::uint32_t>(directory));
  o = put16(o, 0);  // no comment
  out_.advance(o);
}

}  // namespace qv

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "data/ScanFileWriter.h"

namespace qv {

// A check of a data file's bytes (64-bit FNV-1a): what the resume record
// holds of the bytes a resumed scan keeps.
class ByteCheck {
 public:
  ByteCheck() = default;
  // Goes on from the check of the bytes before.
  explicit ByteCheck(std::uint64_t before) : h_(before) {}
  void add(const char* bytes, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      h_ ^= static_cast<unsigned char>(bytes[k]);
      h_ *= 1099511628211ull;
    }
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// What a resumable scan keeps beside its data file ("<file>.resume"), so that
// a resume continues that file from that zero and no other: the zero offsets
// it put in recovery.dat, the header it wrote, and, after each row the file
// keeps, the count of complete rows, of the bytes they end at, and a check of
// those bytes. A short text file:
//   Quorvane resume record
//   Zero = 3f800000 00000000 00000000 00000000   (recovery.dat's offsets, as bits)
//   Header = 0.3000 0.3000 0.0100 0.0100 30 31
//   Rows = 7
//   Bytes = 1510
//   Check = 9ae16a3b2f90a7d1
struct ResumeRecord {
  std::array<float, 4> zero{};
  ScanFileHeader header;
  int rows = 0;
  std::uint64_t bytes = 0;
  std::uint64_t check = ByteCheck{}.value();

  // The header values as the data file writes them.
  std::string headerText() const;
};

std::filesystem::path resumeRecordFile(const std::filesystem::path& dataFile);

// Replaces the record; false with `error` ("<file>: <reason>") on failure.
bool writeResumeRecord(const std::filesystem::path& file, const ResumeRecord& record,
                       std::string& error);
// The record, or nothing when the file is missing or is not one.
std::optional<ResumeRecord> readResumeRecord(const std::filesystem::path& file);

// Whether the first `bytes` of `file` have the check `check`.
bool bytesMatch(const std::filesystem::path& file, std::uint64_t bytes, std::uint64_t check);

// Whether two zeros are the same, bit for bit.
bool sameZero(const std::array<float, 4>& a, const std::array<float, 4>& b);

}  // namespace qv

#pragma once

#include <filesystem>
#include <string>

namespace qv {

// What the first six lines of a scan data file hold.
struct ScanFileHeader {
  double ySize = 0;  // "Y Size"
  double xSize = 0;  // "X Size"
  double yRes = 0;   // "Y Resolution"
  double xRes = 0;   // "X Resolution"
  int rows = 0;
  int cols = 0;
};

// Writes the scan data file while a scan runs: the header, then one height
// per line, row after row. The file is written under its final name, not
// through a temporary, because a scan cut short by a crash or a power cut must
// leave every completed row behind: `endRow` puts the row on the disk
// (flush and fdatasync) before it returns, so the next stroke starts only
// once the previous row is safe.
//
// Every call returns false with `error()` set when the file cannot be created
// or written ("Could not write <file>: <reason of the system>"); after the first
// failure the writer stays failed and writes nothing more.
class ScanFileWriter {
 public:
  ScanFileWriter() = default;
  ~ScanFileWriter();
  ScanFileWriter(const ScanFileWriter&) = delete;
  ScanFileWriter& operator=(const ScanFileWriter&) = delete;

  // Creates the file, replacing any file of that name, and writes the six
  // header lines ("0.0000" for the sizes and resolutions, plain integers for
  // rows and cols). The header is on the disk when this returns true.
  bool open(const std::filesystem::path& file, const ScanFileHeader& header);
  // Adds one height of the current row, formatted "0.0000" (values above
  // 8000, the invalid samples, are written as they are).
  void value(double height);
  // Writes the row's heights and waits until they are on the disk.
  bool endRow();
  // Closes the file (rows not ended are written first). True when every
  // byte reached the file.
  bool close();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  bool flushToDisk();
  bool fail(int err);
  std::filesystem::path file_;
  int fd_ = -1;
  std::string pending_;
  std::string error_;
};

}  // namespace qv

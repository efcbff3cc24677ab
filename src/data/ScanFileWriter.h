#pragma once

#include <cstdint>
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
// per line, row after row. A scan cut short by a crash or a power cut must
// leave every completed row behind: `endRow` puts the row on the disk
// (flush and fdatasync) before it returns, so the next stroke starts only
// once the previous row is safe. An older file of that name must not be lost
// to a scan that never gets a row: the header goes to a temporary name beside
// it, which the first completed row renames over the old file; from then on
// the rows go straight to the file under its final name. A scan that ends
// before its first row leaves the old file as it was (and no new one).
// Devices and pipes are written directly: they hold no file to keep.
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

  // Starts the file and writes the six header lines ("0.0000" for the sizes
  // and resolutions, plain integers for rows and cols). The header is on the
  // disk when this returns true; it replaces a file of that name with the
  // first completed row.
  bool open(const std::filesystem::path& file, const ScanFileHeader& header);
  // Continues an interrupted scan's file: its first `keep` bytes (the header
  // and the rows to keep) go to the temporary as they are, with a line end
  // after them where they do not end in one, and the next completed row renames it over the file,
  // as for a new file. Only a regular file holding that many bytes can be continued.
  bool resume(const std::filesystem::path& file, std::uint64_t keep);
  // Adds one height of the current row, formatted "0.0000" (values above
  // 8000, the invalid samples, are written as they are).
  void value(double height);
  // Writes the row's heights and waits until they are on the disk, under the
  // file's own name.
  bool endRow();
  // Closes the file. Once a row is in it, heights of a row not ended are
  // written first; before the first row the temporary is removed and the old
  // file stays. True when every byte meant for the file reached it.
  bool close();

  bool isOpen() const { return fd_ >= 0; }
  // The bytes written so far (a continued file's kept bytes included) and
  // their check (ResumeRecord's ByteCheck).
  std::uint64_t written() const { return written_; }
  std::uint64_t check() const { return check_; }
  const std::string& error() const { return error_; }

 private:
  // Starts writing `file`: a temporary beside it, or a device or pipe
  // itself (never when `continuing`).
  bool begin(const std::filesystem::path& file, bool continuing);
  bool flushToDisk();
  bool writePending();
  // Renames the temporary over the file named at open.
  bool place();
  void dropTemporary();
  bool fail(int err);
  std::filesystem::path file_;
  std::filesystem::path target_;     // file_ with a symbolic link followed
  std::filesystem::path temporary_;  // empty once placed (or when written directly)
  int fd_ = -1;
  std::string pending_;
  std::string error_;
  std::uint64_t written_ = 0;
  std::uint64_t check_ = 0;
};

}  // namespace qv

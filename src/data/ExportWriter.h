#pragma once

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"

namespace qv {

// The output of an export: bytes gather in a large block that goes to a
// temporary file beside the target whenever it fills; `finish` renames the
// temporary over the target. An export that fails or is dropped leaves
// neither a partial file nor a temporary behind. A full block is written by a
// thread of the writer's own while the exporter fills the next one, so that
// the system's copy of the bytes overlaps their making.
class ExportWriter {
 public:
  // Enough for the longest piece an exporter writes at once.
  static constexpr size_t kMaxPiece = 4096;

  explicit ExportWriter(std::filesystem::path target);
  ~ExportWriter();
  ExportWriter(const ExportWriter&) = delete;
  ExportWriter& operator=(const ExportWriter&) = delete;
  bool open();

  // Room for at least `n` (<= kMaxPiece) bytes; `advance` marks them written.
  char* room(size_t n) {
    if (capacity_ - used_ < n) drain();
    return buf_.data() + used_;
  }
  void advance(char* end) { used_ = static_cast<size_t>(end - buf_.data()); }
  void put(std::string_view s) {
    char* p = room(s.size());
    std::memcpy(p, s.data(), s.size());
    advance(p + s.size());
  }
  // Bytes of any length, through the block a piece at a time.
  void putAll(std::string_view s) {
    for (size_t k = 0; k < s.size(); k += kMaxPiece) put(s.substr(k, kMaxPiece));
  }
  // Writes `bytes`, made elsewhere, after everything put before them, at once
  // and on the calling thread; false (the writer has failed) when that fails.
  // Callers on several threads take turns: one call at a time.
  bool write(std::string_view bytes);

  bool failed() const { return failed_; }
  bool finish();
  // "Could not write <file>: <reason of the system>"
  std::string error() const;

 private:
  void drain();
  // Waits until the block in flight is written; a failed write fails the writer.
  void settle();
  void stopThread();
  void writeBlocks();

  AtomicFile file_;
  std::vector<char> buf_;
  size_t capacity_;
  size_t used_ = 0;
  bool failed_ = false;

  // The block the thread writes, and the handover (under mutex_).
  std::vector<char> inFlight_;
  size_t inFlightSize_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  bool writeFailed_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace qv

/*
 * Bytes fill buf_ until room() calls drain, which waits for the block in flight (settle), swaps
 * the full buffer into inFlight_ and wakes the writer's thread to write it while the next block
 * fills. write() flushes the gathered bytes and waits for them before its own, so file order
 * holds; finish drains, stops the thread, then commits.
 */
#include "data/ExportWriter.h"

namespace qv {

namespace {
constexpr size_t kBlock = 1 << 20;
}

ExportWriter::ExportWriter(std::filesystem::path target)
    : file_(std::move(target)),
      buf_(kBlock + kMaxPiece),
      capacity_(kBlock + kMaxPiece),
      inFlight_(kBlock + kMaxPiece) {}

ExportWriter::~ExportWriter() { stopThread(); }

bool ExportWriter::open() {
  failed_ = !file_.open();
  if (!failed_) thread_ = std::thread([this] { writeBlocks(); });
  return !failed_;
}

void ExportWriter::writeBlocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    // Reached with stop_ set and no block pending, since stopThread settles before stopping.
    if (!busy_) return;
    lock.unlock();
    const bool written = file_.write(std::string_view(inFlight_.data(), inFlightSize_));
    lock.lock();
    writeFailed_ = writeFailed_ || !written;
    busy_ = false;
    changed_.notify_all();
  }
}

void ExportWriter::settle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (writeFailed_) failed_ = true;
}

void ExportWriter::stopThread() {
  if (!thread_.joinable()) return;
  settle();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ExportWriter::drain() {
  settle();
  if (!failed_ && used_ > 0) {
    std::lock_guard lock(mutex_);
    // Safe only after settle: the old inFlight_ is idle and becomes the next buffer to fill.
    buf_.swap(inFlight_);
    inFlightSize_ = used_;
    busy_ = true;
    changed_.notify_all();
  }
  used_ = 0;
}

bool ExportWriter::write(std::string_view bytes) {
  if (used_ > 0) drain();
  settle();
  if (!failed_ && !bytes.empty()) failed_ = !file_.write(bytes);
  return !failed_;
}

bool ExportWriter::finish() {
  drain();
  stopThread();
  if (failed_) return false;
  // Commit runs only when every block and direct write succeeded.
  failed_ = !file_.commit();
  return !failed_;
}

std::string ExportWriter::error() const {
  return "Could not write " + file_.error();
}

}  // namespace qv

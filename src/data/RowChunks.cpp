#include "data/RowChunks.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace qv {

namespace {

struct Chunks {
  int rows;
  int chunkRows;
  int count() const { return (rows + chunkRows - 1) / chunkRows; }
  int lo(int k) const { return k * chunkRows; }
  int hi(int k) const { return std::min(rows, (k + 1) * chunkRows); }
};

// Whose chunk is written next. A lane waits for its chunk's turn, writes it
// and passes the turn on; a failed write, a lane's exception or the calling
// thread leaving early stops both lanes.
class Turns {
 public:
  // False once the lanes have stopped.
  bool waitFor(int chunk) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ == chunk || stopped_; });
    return !stopped_;
  }
  void pass(int chunk, bool written) {
    {
      std::lock_guard lock(mutex_);
      next_ = chunk + 1;
      stopped_ = stopped_ || !written;
    }
    changed_.notify_all();
  }
  void stop(std::exception_ptr failure = nullptr) {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      if (failure && !failure_) failure_ = failure;
    }
    changed_.notify_all();
  }
  std::exception_ptr failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace

int textLanes() { return std::thread::hardware_concurrency() >= 2 ? 2 : 1; }

void writeRowChunks(ExportWriter& out, const RowHooks& hooks, int rows, int chunkRows, int lanes,
                    const FormatRows& format) {
  const Chunks chunks{rows, std::max(1, chunkRows)};
  const int count = chunks.count();
  auto announce = [&](int k) {
    for (int i = chunks.lo(k); i < chunks.hi(k); ++i) {
      hooks.reportProgress(static_cast<double>(i + 1) / rows);
      hooks.beforeRow(i);
    }
  };
  if (lanes < 2 || count < 2) {
    TextBlock block;
    for (int k = 0; k < count; ++k) {
      announce(k);
      block.clear();
      format(block, 0, chunks.lo(k), chunks.hi(k));
      if (!out.write(block.text())) return;
    }
    return;
  }

  Turns turns;
  std::thread second([&] {
    TextBlock block;
    try {
      for (int k = 1; k < count; k += 2) {
        block.clear();
        format(block, 1, chunks.lo(k), chunks.hi(k));
        if (!turns.waitFor(k)) return;
        turns.pass(k, out.write(block.text()));
      }
    } catch (...) {
      turns.stop(std::current_exception());
    }
  });
  // The second thread is stopped and joined however this one leaves.
  struct Joiner {
    Turns& turns;
    std::thread& thread;
    ~Joiner() {
      turns.stop();
      if (thread.joinable()) thread.join();
    }
  } joiner{turns, second};

  TextBlock block;
  for (int k = 0; k < count; k += 2) {
    announce(k);
    block.clear();
    format(block, 0, chunks.lo(k), chunks.hi(k));
    if (!turns.waitFor(k)) break;
    turns.pass(k, out.write(block.text()));
    // The second thread's chunk is written next.
    if (k + 1 < count) announce(k + 1);
  }
  // Everything written (or stopped): wait for the last chunk's turn to pass.
  turns.waitFor(count);
  turns.stop();
  second.join();
  if (const auto failure = turns.failure()) std::rethrow_exception(failure);
}

}  // namespace qv

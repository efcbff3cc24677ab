#include "data/RowChunks.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace qv {

namespace {

struct Chunks {
  int first;
  int rows;
  int chunkRows;
  int count() const { return rows > first ? (rows - first + chunkRows - 1) / chunkRows : 0; }
  int lo(int k) const { return first + k * chunkRows; }
  int hi(int k) const { return std::min(rows, first + (k + 1) * chunkRows); }
};

// Which chunk a lane makes next, and whose chunk is written next. A lane
// takes the next chunk no lane has taken (so that a lane whose core is busier
// takes fewer), makes it, waits for its turn, writes it and passes the turn
// on; a failed write, a lane's exception or the calling thread leaving early
// stops both lanes.
class Turns {
 public:
  explicit Turns(int count) : count_(count) {}
  // The chunk to make, or the chunk count once all are taken or the lanes stopped.
  int take() {
    std::lock_guard lock(mutex_);
    return stopped_ ? count_ : taken_ < count_ ? taken_++ : count_;
  }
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
  const int count_;
  int taken_ = 0;
  int next_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace

int exportLanes() {
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

void writeRowChunks(ExportWriter& out, const RowHooks& hooks, int first, int rows, int chunkRows,
                    int lanes, const FormatRows& format) {
  const Chunks chunks{first, rows, std::max(1, chunkRows)};
  const int count = chunks.count();
  auto announce = [&](int k) {
    for (int i = chunks.lo(k); i < chunks.hi(k); ++i) {
      hooks.reportProgress(static_cast<double>(i + 1) / rows);
      hooks.beforeRow(i);
    }
  };
  Turns turns(count);
  // Makes chunk k in `block` and writes it when its turn comes; false once
  // the lanes have stopped.
  auto makeAndWrite = [&](RowBlock& block, int lane, int k) {
    block.clear();
    // A chunk reads its rows and the one after them (see GridRows).
    hooks.awaitRows(std::min(chunks.hi(k) + 1, rows));
    format(block, lane, chunks.lo(k), chunks.hi(k));
    if (!turns.waitFor(k)) return false;
    turns.pass(k, out.write(block.bytes()));
    return true;
  };
  std::thread second;
  if (lanes >= 2 && count >= 2)
    second = std::thread([&] {
      RowBlock block;
      try {
        for (int k = turns.take(); k < count; k = turns.take())
          if (!makeAndWrite(block, 1, k)) return;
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

  // The rows of every chunk up to the one this thread makes are announced
  // before it makes it, those of the second thread's chunks among them.
  int announced = 0;
  RowBlock block;
  for (int k = turns.take(); k < count; k = turns.take()) {
    while (announced <= k) announce(announced++);
    if (!makeAndWrite(block, 0, k)) break;
  }
  // Every chunk taken: wait until the last one is written (or the lanes stop).
  const bool written = turns.waitFor(count);
  turns.stop();
  if (second.joinable()) second.join();
  if (const auto failure = turns.failure()) std::rethrow_exception(failure);
  if (written)
    while (announced < count) announce(announced++);
}

}  // namespace qv

/*
 * Shares one mutex and condition variable between a reading thread (made, stored, ended) and an
 * exporting thread (take, waitForRows, letGo); every change wakes all waiters to recheck.
 */
#include "data/GridArrival.h"

#include <algorithm>

namespace qv {

void GridArrival::made(int rows) {
  {
    std::lock_guard lock(mutex_);
    // A grid made after the end is ignored.
    if (ended_) return;
    rows_ = rows;
    stored_ = 0;
  }
  changed_.notify_all();
}

void GridArrival::stored(int rows) {
  {
    std::lock_guard lock(mutex_);
    stored_ = std::max(stored_, rows);
  }
  changed_.notify_all();
}

void GridArrival::ended(bool complete) {
  std::unique_lock lock(mutex_);
  if (!ended_) {
    ended_ = true;
    // Complete needs the grid made and every row stored, whatever the reader claims.
    complete_ = complete && rows_ >= 0 && stored_ >= rows_;
    changed_.notify_all();
  }
  // A complete grid stays as it is, so only an incomplete end must wait for letGo.
  if (!complete_) changed_.wait(lock, [&] { return !held_; });
}

bool GridArrival::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return rows_ >= 0 || ended_; });
  held_ = rows_ >= 0 && (!ended_ || complete_);
  return held_;
}

bool GridArrival::waitForRows(int n) {
  std::unique_lock lock(mutex_);
  const int wanted = std::min(n, rows_);
  // The last row is final only in a file found complete.
  auto there = [&] { return stored_ >= wanted && (wanted < rows_ || complete_); };
  changed_.wait(lock, [&] { return there() || ended_; });
  return there();
}

void GridArrival::letGo() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

bool GridArrival::complete() {
  std::lock_guard lock(mutex_);
  return complete_;
}

}  // namespace qv

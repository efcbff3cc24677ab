#pragma once

#include <functional>

#include "data/GridArrival.h"
#include "platform/EventPump.h"

namespace qv {

// What a long read or write of the grid reports while it runs, row by row.
struct RowHooks {
  std::function<void()> opened;          // the file is open (the shell shows its status text)
  std::function<void(double)> progress;  // fraction of the rows done, 0 to 1
  EventPump* events = nullptr;           // runs before rows 0, 50, 100 ...
  // Rows still arriving: a read tells it what it has stored, an export
  // waits on it for the rows it is about to read (see GridArrival).
  GridArrival* arrival = nullptr;

  // Every 50 rows pending window events get their turn: often enough to stay
  // responsive, rarely enough to keep large files fast.
  void beforeRow(int row) const {
    if (events && row % 50 == 0) events->runPending();
  }
  void reportProgress(double fraction) const {
    if (progress) progress(fraction);
  }
  // For an export: returns once rows 0 ... n - 1 are final; throws
  // RowsMissing when they will not be.
  void awaitRows(int n) const {
    if (arrival && !arrival->waitForRows(n)) throw RowsMissing{};
  }
  void reportOpened() const {
    if (opened) opened();
  }
};

}  // namespace qv

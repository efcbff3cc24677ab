#pragma once

#include <condition_variable>
#include <mutex>

namespace qv {

// What an export learns when the rows it waits for will not come: the read
// ended early or failed, and the grid is about to change.
struct RowsMissing {};

// The rows of a grid that a read is still storing, for an export of the same
// grid that runs beside the read on another thread. The read makes the grid,
// then stores its rows from row 0 up; the export waits for each row before it
// reads it. A row counts as final only once it is stored, and the last row
// only once the read has found the file complete: a file cut short has its
// grid closed up to its complete rows afterwards, so an export of it never
// reaches its end and is dropped.
class GridArrival {
 public:
  // The reading side. `made`: the grid is made for `rows` rows, none stored.
  void made(int rows);
  // Rows 0 ... rows - 1 are stored.
  void stored(int rows);
  // No more rows will come; `complete`: every row is stored and the grid
  // stays as it is. Only the first call counts. Before the grid is changed
  // (or dropped) this waits for an export that took it to let it go.
  void ended(bool complete);

  // The export side. Waits until the grid is made, or the read ended without
  // making it (false). After true the export holds the grid until `letGo`.
  bool take();
  // Waits until rows 0 ... n - 1 are final (true) or will not be (false).
  bool waitForRows(int n);
  void letGo();

  // Whether the read ended with every row of the grid stored.
  bool complete();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int rows_ = -1;  // -1 until the grid is made
  int stored_ = 0;
  bool ended_ = false;
  bool complete_ = false;
  bool held_ = false;
};

}  // namespace qv

#pragma once

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "data/ExportWriter.h"
#include "data/RowHooks.h"

namespace qv {

// The bytes of a chunk of rows, made away from the writer. `room` and
// `advance` work as the writer's do, with no limit on `n`.
class RowBlock {
 public:
  char* room(size_t n) {
    if (bytes_.size() - used_ < n) bytes_.resize(std::max(2 * bytes_.size(), used_ + n));
    return bytes_.data() + used_;
  }
  void advance(char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }
  void clear() { used_ = 0; }
  std::string_view bytes() const { return {bytes_.data(), used_}; }

 private:
  std::vector<char> bytes_;
  size_t used_ = 0;
};

// How many threads make the bytes of an export: two where the machine has
// two cores or more, one otherwise.
int exportLanes();

// What one lane does with a chunk: appends the bytes of rows lo ... hi - 1 to
// the block; `lane` (0 or 1) tells the lanes' own state apart.
using FormatRows = std::function<void(RowBlock& block, int lane, int lo, int hi)>;

// Writes rows first ... rows - 1 in chunks of `chunkRows`. With two lanes the
// calling thread and a second one each take the next chunk nobody has taken,
// make its bytes and write them when its turn comes, so that one makes a chunk
// while the other writes (`format` may share only what it reads); the chunks
// reach `out` in their order all the same. The hooks run on the calling
// thread for every row, in order, with (row + 1) / rows as the progress.
// Stops at the first failed write; an exception thrown by `format` on the
// second thread is thrown again here. With rows still arriving
// (`hooks.arrival`) a chunk is made once its rows and the row after it are
// final; RowsMissing is thrown when they will not be.
void writeRowChunks(ExportWriter& out, const RowHooks& hooks, int first, int rows, int chunkRows,
                    int lanes, const FormatRows& format);

// Rows a chunk of a grid of `columns` columns: some 32,000 points, so that a
// chunk's text stays in the cache for its write and the lanes meet only a
// few hundred times on a large grid.
inline int chunkRowsFor(int columns) {
  return std::clamp((1 << 15) / std::max(1, columns), 1, 64);
}

}  // namespace qv

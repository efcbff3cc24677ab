#pragma once

#include <utility>
#include <vector>

#include "data/HeightGrid.h"

namespace qv {

// The grid's rows as contiguous runs of heights. The grid keeps each column
// together, so a row read straight from it touches a new memory page at every
// point; this copies a block of rows at a time, column by column, instead.
class GridRows {
 public:
  // `blockRows`: how many rows one copy brings in (one more for the pairs).
  explicit GridRows(const HeightGrid& grid, int blockRows = 64);

  // The heights of row i, column 0 first, valid until the next call.
  const float* row(int i);
  // Rows i - 1 and i (i >= 1), both valid until the next call.
  std::pair<const float*, const float*> rowPair(int i);

 private:
  // Makes the block hold rows lo ... hi, starting it so that it lasts in the
  // direction the rows are walked.
  void fetch(int lo, int hi);
  const float* at(int i) const;

  const HeightGrid& grid_;
  int block_;
  std::vector<float> buf_;
  int first_ = 0;  // the block holds rows first_ ... first_ + count_ - 1
  int count_ = 0;
};

}  // namespace qv

#include "data/GridRows.h"

#include <algorithm>

namespace qv {

GridRows::GridRows(const HeightGrid& grid, int blockRows)
    : grid_(grid),
      block_(std::max(1, blockRows)),
      buf_(static_cast<size_t>(block_ + 1) * static_cast<size_t>(grid.columns())) {}

const float* GridRows::row(int i) {
  fetch(i, i);
  return at(i);
}

std::pair<const float*, const float*> GridRows::rowPair(int i) {
  fetch(i - 1, i);
  return {at(i - 1), at(i)};
}

void GridRows::fetch(int lo, int hi) {
  if (lo >= first_ && hi < first_ + count_) return;
  first_ = hi >= first_ + count_ ? lo : std::max(0, hi - block_);
  count_ = std::min(block_ + 1, grid_.gridrows - first_);
  const auto rows = static_cast<size_t>(grid_.gridrows);
  const auto cols = static_cast<size_t>(grid_.columns());
  // In tiles of 8 columns: their stretches of the block (65 heights by
  // default, a quarter of a kilobyte each) stay in the cache while each row's 8 heights
  // are stored side by side.
  constexpr size_t kTile = 8;
  for (size_t j0 = 0; j0 < cols; j0 += kTile) {
    const size_t n = std::min(kTile, cols - j0);
    const float* src = grid_.z.data() + j0 * rows + static_cast<size_t>(first_);
    for (size_t r = 0; r < static_cast<size_t>(count_); ++r) {
      float* dst = buf_.data() + r * cols + j0;
      for (size_t k = 0; k < n; ++k) dst[k] = src[k * rows + r];
    }
  }
}

const float* GridRows::at(int i) const {
  return buf_.data() + static_cast<size_t>(i - first_) * static_cast<size_t>(grid_.columns());
}

}  // namespace qv

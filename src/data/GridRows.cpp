#include "data/GridRows.h"

#include <algorithm>

namespace qv {

GridRows::GridRows(const HeightGrid& grid)
    : grid_(grid), buf_(static_cast<size_t>(kBlock + 1) * static_cast<size_t>(grid.columns())) {}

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
  first_ = hi >= first_ + count_ ? lo : std::max(0, hi - kBlock);
  count_ = std::min(kBlock + 1, grid_.gridrows - first_);
  const auto rows = static_cast<size_t>(grid_.gridrows);
  const auto cols = static_cast<size_t>(grid_.columns());
  for (size_t j = 0; j < cols; ++j) {
    const float* column = grid_.z.data() + j * rows + static_cast<size_t>(first_);
    for (int r = 0; r < count_; ++r) buf_[static_cast<size_t>(r) * cols + j] = column[r];
  }
}

const float* GridRows::at(int i) const {
  return buf_.data() + static_cast<size_t>(i - first_) * static_cast<size_t>(grid_.columns());
}

}  // namespace qv

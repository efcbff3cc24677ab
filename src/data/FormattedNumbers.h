#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/HeightGrid.h"
#include "text/NumberText.h"

namespace qv {

// The texts of a series of numbers in one pattern, formatted once and copied
// wherever a format repeats them (a row's position on every line of the row,
// a column's position on every row, a height in six facets).
class FormattedNumbers {
 public:
  void clear() {
    text_.clear();
    start_.assign(1, 0);
  }
  void add(double x, const NumberPattern& p) {
    char buf[64];
    const int n = formatNumberTo(buf, x, p);
    text_.insert(text_.end(), buf, buf + n);
    start_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  // Copies text k to `out`; returns the end of the copy.
  char* copy(size_t k, char* out) const {
    const std::uint32_t b = start_[k];
    const std::uint32_t n = start_[k + 1] - b;
    std::memcpy(out, text_.data() + b, n);
    return out + n;
  }

 private:
  std::vector<char> text_;
  std::vector<std::uint32_t> start_{0};
};

// Whether coordinates are rounded to single precision before formatting (the
// solid export writes every coordinate as a single).
enum class Precision { Double, Single };

inline double rounded(double v, Precision p) {
  return p == Precision::Single ? static_cast<double>(static_cast<float>(v)) : v;
}

// X(j) of every column of the grid.
inline FormattedNumbers columnPositions(const HeightGrid& grid, const NumberPattern& p,
                                        Precision precision = Precision::Double) {
  FormattedNumbers x;
  x.clear();
  for (int j = 0; j < grid.columns(); ++j) x.add(rounded(j * grid.gridxres, precision), p);
  return x;
}

// The texts of one row: its position Y(i) and its heights.
struct RowTexts {
  FormattedNumbers z;
  char y[64];
  int yLength = 0;

  std::string_view yText() const { return {y, static_cast<size_t>(yLength)}; }

  void fill(const HeightGrid& grid, int row, const NumberPattern& p, Precision precision) {
    yLength = formatNumberTo(y, rounded(row * grid.gridyres, precision), p);
    z.clear();
    for (int j = 0; j < grid.columns(); ++j) z.add(grid.at(j, row), p);
  }
};

}  // namespace qv

#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/HeightGrid.h"
#include "text/NumberText.h"

namespace qv {

// Copies the `n` bytes at `text` to `out` and returns the end of the copy. A
// short text goes as one fixed 32-byte copy, much faster than a copy of a
// varying length: `text` must have 32 readable bytes and `out` room for 32.
inline char* copyText(char* out, const char* text, size_t n) {
  if (n <= 32)
    std::memcpy(out, text, 32);
  else
    std::memcpy(out, text, n);
  return out + n;
}

// The texts of a series of numbers in one pattern, formatted once and copied
// wherever a format repeats them (a row's position on every line of the row,
// a column's position on every row, a height in six facets).
class FormattedNumbers {
 public:
  void clear() { start_.assign(1, 0); }
  void add(double x, const NumberPattern& p) {
    const std::uint32_t used = start_.back();
    // Room for the longest text and the 32 bytes a copy may read beyond it.
    if (text_.size() < used + 64 + 32) text_.resize(2 * text_.size() + 64 + 32);
    const int n = formatNumberTo(text_.data() + used, x, p);
    start_.push_back(used + static_cast<std::uint32_t>(n));
  }
  // Copies text k to `out` (room for at least 32 bytes); returns the end of the copy.
  char* copy(size_t k, char* out) const {
    const std::uint32_t b = start_[k];
    return copyText(out, text_.data() + b, start_[k + 1] - b);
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
  char y[64] = {};
  int yLength = 0;

  std::string_view yText() const { return {y, static_cast<size_t>(yLength)}; }
  // Copies Y(i) to `out` (room for at least 32 bytes).
  char* copyY(char* out) const { return copyText(out, y, static_cast<size_t>(yLength)); }

  // `heights`: the row's heights, column 0 first.
  void fill(const HeightGrid& grid, int row, const float* heights, const NumberPattern& p,
            Precision precision) {
    yLength = formatNumberTo(y, rounded(row * grid.gridyres, precision), p);
    z.clear();
    for (int j = 0; j < grid.columns(); ++j) z.add(heights[j], p);
  }
};

}  // namespace qv

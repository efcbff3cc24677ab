#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/HeightGrid.h"
#include "text/NumberText.h"

namespace qv {

// Copies the `n` (at most 64) bytes at `text` to `out` and returns the end of
// the copy, as one fixed 32- or 64-byte copy, much faster than a copy of a
// varying length: `text` must have 64 readable bytes and `out` room for 64.
inline char* copyShortText(char* out, const char* text, size_t n) {
  if (n <= 32)
    std::memcpy(out, text, 32);
  else
    std::memcpy(out, text, 64);
  return out + n;
}

// The same for a text of any length (a longer one is copied as it is).
inline char* copyText(char* out, const char* text, size_t n) {
  if (n <= 64) return copyShortText(out, text, n);
  std::memcpy(out, text, n);
  return out + n;
}

// A number's text (shorter than the 64 bytes formatNumberTo writes to) in a
// buffer of 64 bytes.
inline char* copyNumberText(char* out, std::string_view number) {
  return copyShortText(out, number.data(), number.size());
}

// The texts of a series of numbers in one pattern, or of points put together
// from such numbers, formatted once and copied wherever a format repeats them
// (a column's position on every row, a vertex in several triangles).
class FormattedNumbers {
 public:
  // The longest text `add` takes.
  static constexpr size_t kMaxText = 256;

  void clear() { start_.assign(1, 0); }
  void add(double x, const NumberPattern& p) {
    add([&](char* o) { return o + formatNumberTo(o, x, p); });
  }
  // Adds the text that `put(o)` writes at o (at most kMaxText bytes); put
  // returns its end.
  template <typename Put>
  void add(Put put) {
    const std::uint32_t used = start_.back();
    // Room for the longest text and the 64 bytes a copy may read beyond it.
    if (text_.size() < used + kMaxText + 64) text_.resize(2 * text_.size() + kMaxText + 64);
    char* const begin = text_.data();
    start_.push_back(static_cast<std::uint32_t>(put(begin + used) - begin));
  }
  // The texts as plain pointers, for loops that write bytes: a byte written
  // through a char pointer may alias any object, so the vectors' own pointers
  // would be read again after every one.
  struct View {
    const char* text;
    const std::uint32_t* start;
    // Copies text k to `out` (room for at least 64 bytes); returns the end of the copy.
    char* copy(size_t k, char* out) const {
      return copyText(out, text + start[k], start[k + 1] - start[k]);
    }
  };
  View view() const { return {text_.data(), start_.data()}; }
  char* copy(size_t k, char* out) const { return view().copy(k, out); }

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

// X(j) of every column of the grid, each followed by `after` (at most 64 bytes).
inline FormattedNumbers columnPositions(const HeightGrid& grid, const NumberPattern& p,
                                        Precision precision = Precision::Double,
                                        std::string_view after = {}) {
  FormattedNumbers x;
  x.clear();
  for (int j = 0; j < grid.columns(); ++j)
    x.add([&](char* o) {
      o += formatNumberTo(o, rounded(j * grid.gridxres, precision), p);
      // An empty text may have no storage at all.
      if (!after.empty()) std::memcpy(o, after.data(), after.size());
      return o + after.size();
    });
  return x;
}

// The texts of one row of a triangle export, put together once: the text of
// each point with a measurement (the export says what it holds) and which
// points have one.
struct RowTexts {
  FormattedNumbers points;
  std::vector<unsigned char> measured;
  char y[64] = {};

  // `heights`: the row's heights, column 0 first. `point(o, y, j, z)` writes
  // the text of the point of column j and height z at o and returns its end;
  // y is the row's position in `p`, for copyNumberText.
  template <typename Point>
  void fill(const HeightGrid& grid, int row, const float* heights, const NumberPattern& p,
            Precision precision, Point point) {
    const std::string_view yText(
        y, static_cast<size_t>(formatNumberTo(y, rounded(row * grid.gridyres, precision), p)));
    const int cols = grid.columns();
    measured.resize(static_cast<size_t>(cols));
    points.clear();
    for (int j = 0; j < cols; ++j) {
      const float z = heights[j];
      const bool valid = !(z > kInvalidHeight);
      measured[static_cast<size_t>(j)] = valid;
      if (valid)
        points.add([&](char* o) { return point(o, yText, j, z); });
      else
        points.add([](char* o) { return o; });
    }
  }
};

// The cell between columns j - 1, j of two rows has a measurement at all four corners.
inline bool cellValid(const unsigned char* lower, const unsigned char* upper, int j) {
  return (lower[j] & lower[j - 1] & upper[j] & upper[j - 1]) != 0;
}

}  // namespace qv

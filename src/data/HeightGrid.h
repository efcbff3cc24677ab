#pragma once

#include <cstddef>
#include <vector>

namespace qv {

// A height above this marks a sample without a valid measurement.
inline constexpr float kInvalidHeight = 8000.0f;
// What a height no scan reached holds (the rows after an interrupted scan's
// last one): above kInvalidHeight, so every user of the grid skips it.
inline constexpr float kNotMeasured = 10000.0f;

// The scanned heights, indexed column then row, with the scan's geometry.
struct HeightGrid {
  double gridysize = 0;  // scan area along Y (the step axis)
  double gridxsize = 0;  // scan area along X (the line axis)
  double gridyres = 0;   // spacing between lines
  double gridxres = 0;   // spacing between samples of a line
  int gridrows = 0;
  int gridsamples = 0;  // samples per stroke, run-up included
  int gridskip = 0;     // samples of the run-up at each end
  float zmin = 0;
  float zmax = 0;

  int columns() const { return gridsamples - 2 * gridskip; }

  // Sizes the grid for the current geometry, all heights 0.
  void allocate() { z.assign(static_cast<size_t>(columns()) * static_cast<size_t>(gridrows), 0.0f); }
  float& at(int col, int row) { return z[static_cast<size_t>(col) * static_cast<size_t>(gridrows) + static_cast<size_t>(row)]; }
  float at(int col, int row) const { return z[static_cast<size_t>(col) * static_cast<size_t>(gridrows) + static_cast<size_t>(row)]; }

  // The cell between columns j - 1, j and rows i - 1, i has a measurement at
  // all four corners (the triangle exports leave other cells out).
  bool cellValid(int j, int i) const {
    return cornersValid(at(j, i), at(j, i - 1), at(j - 1, i), at(j - 1, i - 1));
  }
  static bool cornersValid(float a, float b, float c, float d) {
    return !(a > kInvalidHeight || b > kInvalidHeight || c > kInvalidHeight || d > kInvalidHeight);
  }
  // How many cells are valid (the binary mesh exports give their counts first).
  size_t validCells() const {
    size_t n = 0;
    for (int j = 1; j < columns(); ++j)  // down each column: the heights lie that way
      for (int i = 1; i < gridrows; ++i) n += cellValid(j, i) ? 1 : 0;
    return n;
  }

  std::vector<float> z;  // column-major: (col, row) at col * gridrows + row
};

}  // namespace qv

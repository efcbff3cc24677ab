#pragma once

#include <cstring>
#include <string_view>
#include <utility>

#include "data/ExportWriter.h"
#include "data/FormattedNumbers.h"
#include "data/GridRows.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"
#include "text/NumberText.h"

namespace qv {

// Small pieces the text exporters put together line by line.
template <size_t N>
inline char* putText(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + N - 1;
}

inline char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

inline char* putNumber(char* out, double x, const NumberPattern& p) {
  return out + formatNumberTo(out, x, p);
}

// The point exports: row after row, `put(o, y, j, z)` writes the piece of
// each valid height z of column j at o (room for 256 bytes) and returns its
// end; y is the row's position in pattern `p`, formatted once per row, in a
// buffer that copyText may read 32 bytes of.
template <typename Put>
void writeValidHeights(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                       const NumberPattern& p, Put put) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  char y[64] = {};
  GridRows rowsOf(grid);
  for (int i = 0; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    const std::string_view yText(y, static_cast<size_t>(formatNumberTo(y, i * grid.gridyres, p)));
    const float* heights = rowsOf.row(i);
    for (int j = 0; j < cols; ++j) {
      const float z = heights[j];
      if (z > kInvalidHeight) continue;
      out.advance(put(out.room(256), yText, j, z));
    }
  }
}

// The triangle exports: for each row i from the second, `putRow(i, lower,
// upper)` writes the cells between rows i - 1 (lower) and i (upper), each
// row's texts formatted once.
template <typename PutRow>
void writeRowPairs(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                   const NumberPattern& p, Precision precision, PutRow putRow) {
  const int rows = grid.gridrows;
  RowTexts lower;
  RowTexts upper;
  GridRows rowsOf(grid);
  if (rows > 1) upper.fill(grid, 0, rowsOf.row(0), p, precision);
  for (int i = 1; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    std::swap(lower, upper);
    upper.fill(grid, i, rowsOf.row(i), p, precision);
    putRow(i, lower, upper);
  }
}

}  // namespace qv

#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "data/ExportWriter.h"
#include "data/FormattedNumbers.h"
#include "data/GridRows.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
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
  // An empty text may have no storage at all.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

inline char* putNumber(char* out, double x, const NumberPattern& p) {
  return out + formatNumberTo(out, x, p);
}

// The point exports, in chunks of rows (see writeRowChunks): for each row,
// `lineStart(o, y)` writes at o what every line of the row starts with (at
// most 128 bytes) and returns its end, y being the row's position in pattern
// `p`; then `put(o, start, j, z)` writes the piece of each valid height z of
// column j at o (room for 512 bytes) and returns its end, `start` being that
// line start, in a buffer copyText may read 64 bytes beyond. Both are called
// from `lanes` threads at once.
template <typename LineStart, typename Put>
void writeValidHeights(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                       const NumberPattern& p, int lanes, LineStart lineStart, Put put) {
  constexpr size_t kRoom = 4096;
  constexpr size_t kPiece = 512;
  // Some 32,000 points a chunk: a chunk's text stays in the cache for the
  // write, and the lanes meet only a few hundred times on a large grid.
  constexpr int kChunkPoints = 1 << 15;
  const int cols = grid.columns();
  const int chunkRows = std::clamp(kChunkPoints / std::max(1, cols), 1, 64);
  // Each lane copies in only the rows of its own chunks.
  GridRows readers[2] = {GridRows(grid, chunkRows), GridRows(grid, chunkRows)};
  writeRowChunks(out, hooks, grid.gridrows, chunkRows, lanes,
                 [&](TextBlock& block, int lane, int lo, int hi) {
                   // Copies here: bytes written through a char pointer might
                   // alias what is reached by reference, which would then be
                   // read again at every point.
                   const auto putPoint = put;
                   const int columns = cols;
                   GridRows& rowsOf = readers[lane];
                   char y[64] = {};
                   char start[192] = {};
                   for (int i = lo; i < hi; ++i) {
                     const std::string_view yText(
                         y, static_cast<size_t>(formatNumberTo(y, i * grid.gridyres, p)));
                     const std::string_view startText(
                         start, static_cast<size_t>(lineStart(start, yText) - start));
                     const float* heights = rowsOf.row(i);
                     // The room is asked for once every few points, and the
                     // pointer kept here rather than in the block, where every
                     // byte written would make the compiler read it again.
                     char* o = block.room(kRoom);
                     const char* last = o + kRoom - kPiece;
                     for (int j = 0; j < columns; ++j) {
                       const float z = heights[j];
                       if (z > kInvalidHeight) continue;
                       if (o > last) {
                         block.advance(o);
                         o = block.room(kRoom);
                         last = o + kRoom - kPiece;
                       }
                       o = putPoint(o, startText, j, z);
                     }
                     block.advance(o);
                   }
                 });
}

// The triangle exports: for each row i from the second, `putRow(i, lower,
// upper)` writes the cells between rows i - 1 (lower) and i (upper). The
// texts of each row's points are put together once, by `point` (see
// RowTexts::fill), with the row's position in pattern `p`.
template <typename Point, typename PutRow>
void writeRowPairs(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                   const NumberPattern& p, Precision precision, Point point, PutRow putRow) {
  const int rows = grid.gridrows;
  RowTexts lower;
  RowTexts upper;
  GridRows rowsOf(grid);
  if (rows > 1) upper.fill(grid, 0, rowsOf.row(0), p, precision, point);
  for (int i = 1; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    std::swap(lower, upper);
    upper.fill(grid, i, rowsOf.row(i), p, precision, point);
    putRow(i, lower, upper);
  }
}

}  // namespace qv

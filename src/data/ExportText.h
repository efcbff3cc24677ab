#pragma once

#include <cstring>
#include <string_view>
#include <utility>

#include "data/ExportWriter.h"
#include "data/FormattedNumbers.h"
#include "data/GridRows.h"
#include "data/HeightGrid.h"
#include "data/HeightTexts.h"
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

// The point exports, in chunks of rows (see writeRowChunks): a line per valid
// height z of column j, made of the row's line start, column text j of
// `columns` (at most 64 bytes), z in pattern P and a line end.
// `lineStart(o, y)` writes the row's line start at o (at most 128 bytes) and
// returns its end, y being the row's position in pattern P; it is called from
// `lanes` threads at once.
template <const NumberPattern& P, typename LineStart>
void writeValidHeights(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes,
                       LineStart lineStart, const FormattedNumbers& columns) {
  constexpr size_t kRoom = 4096;
  constexpr size_t kPiece = 512;
  const int cols = grid.columns();
  const int chunkRows = chunkRowsFor(cols);
  struct Lane {
    GridRows rows;  // only the rows of the lane's own chunks
    HeightTexts<P> heights;
  };
  Lane state[2] = {{GridRows(grid, chunkRows), {}}, {GridRows(grid, chunkRows), {}}};
  writeRowChunks(out, hooks, 0, grid.gridrows, chunkRows, lanes,
                 [&](RowBlock& block, int lane, int lo, int hi) {
                   // Copies here: bytes written through a char pointer might alias what
                   // is reached by reference, which would then be read again at every
                   // point.
                   const FormattedNumbers::View x = columns.view();
                   const int columnCount = cols;
                   Lane& s = state[lane];
                   char y[64] = {};
                   char start[192] = {};
                   for (int i = lo; i < hi; ++i) {
                     const std::string_view yText(
                         y, static_cast<size_t>(formatNumberTo(y, i * grid.gridyres, P)));
                     const std::string_view startText(
                         start, static_cast<size_t>(lineStart(start, yText) - start));
                     const float* heights = s.rows.row(i);
                     // The room is asked for once every few points, and the pointer kept
                     // here rather than in the block, where every byte written would
                     // make the compiler read it again.
                     char* o = block.room(kRoom);
                     const char* last = o + kRoom - kPiece;
                     auto texts = s.heights.row();
                     int written = 0;
                     for (int j = 0; j < columnCount; ++j) {
                       const float z = heights[j];
                       if (z > kInvalidHeight) continue;
                       if (o > last) {
                         block.advance(o);
                         o = block.room(kRoom);
                         last = o + kRoom - kPiece;
                       }
                       o = copyText(o, startText.data(), startText.size());
                       o = x.copy(static_cast<size_t>(j), o);
                       o = texts.put(o, z);
                       o = putText(o, "\r\n");
                       ++written;
                     }
                     block.advance(o);
                     s.heights.endRow(texts, written);
                   }
                 });
}

// The triangle exports, in chunks of rows (see writeRowChunks): for each row
// i from the second, `putRow(block, i, lower, upper)` appends to the block the
// cells between rows i - 1 (lower) and i (upper). The texts of each row's
// points are put together once, by `point` (see RowTexts::fill), with the
// row's position in pattern `p`; a chunk puts together the row below its
// first as well. Both are called from `lanes` threads at once.
template <typename Point, typename PutRow>
void writeRowPairs(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                   const NumberPattern& p, Precision precision, int lanes, Point point,
                   PutRow putRow) {
  struct Lane {
    GridRows rows;
    RowTexts lower;
    RowTexts upper;
  };
  const int chunkRows = chunkRowsFor(grid.columns());
  Lane state[2] = {{GridRows(grid, chunkRows), {}, {}}, {GridRows(grid, chunkRows), {}, {}}};
  writeRowChunks(out, hooks, 1, grid.gridrows, chunkRows, lanes,
                 [&](RowBlock& block, int lane, int lo, int hi) {
                   Lane& s = state[lane];
                   s.upper.fill(grid, lo - 1, s.rows.rowPair(lo).first, p, precision, point);
                   for (int i = lo; i < hi; ++i) {
                     std::swap(s.lower, s.upper);
                     s.upper.fill(grid, i, s.rows.rowPair(i).second, p, precision, point);
                     putRow(block, i, s.lower, s.upper);
                   }
                 });
}

}  // namespace qv

/*
 * Writes the RAW triangle text. The column positions are formatted once. writeRowPairs is handed a
 * vertex maker, which prefixes each vertex text with a blank, and a cell writer. The cell writer
 * gets the number `i` and the texts of two rows, and puts two triangle lines per valid cell into
 * the block. Text goes into room taken ExportWriter::kMaxPiece bytes at a time.
 */
#include "data/RawExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeRaw(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
  const NumberPattern& p = patterns::kUpTo4;
  const int cols = grid.columns();
  // Formatted once for all rows: each vertex copies its column's text by index instead of
  // formatting it again.
  const FormattedNumbers columns = columnPositions(grid, p);
  const FormattedNumbers::View x = columns.view();
  out.put("Object1\r\n");

  // Vertex (a, b): X(a), Y(b), z(a, b), with b either this row or the one
  // below; the leading blank of each line is the separator before its first
  // vertex.
  auto vertex = [&](char* o, std::string_view y, int a, float z) {
    *o++ = ' ';
    o = x.copy(static_cast<size_t>(a), o);
    *o++ = ' ';
    o = copyNumberText(o, y);
    *o++ = ' ';
    return putNumber(o, z, p);
  };
  // Two triangles take at most 6 vertices of 3 texts of 64 bytes and blanks.
  constexpr size_t kCell = 1280;
  writeRowPairs(grid, out, hooks, p, Precision::Double, lanes, vertex,
                [&](RowBlock& block, int i, const RowTexts& lowerRow, const RowTexts& upperRow) {
                  const FormattedNumbers::View lower = lowerRow.points.view();
                  const FormattedNumbers::View upper = upperRow.points.view();
                  const unsigned char* lowerMeasured = lowerRow.measured.data();
                  const unsigned char* upperMeasured = upperRow.measured.data();
                  // Starts from the parity of `i` and flips only after a valid cell, so skipped
                  // cells do not break the alternation. With `i` = 3, the first valid cell's
                  // diagonal runs from lower(a) to upper(a-1). The next valid cell's diagonal runs
                  // from upper(a) to lower(a-1).
                  bool flag = (i % 2) == 1;
                  char* o = block.room(ExportWriter::kMaxPiece);
                  const char* last = o + ExportWriter::kMaxPiece - kCell;
                  for (int j = 1; j < cols; ++j) {
                    if (!cellValid(lowerMeasured, upperMeasured, j)) continue;
                    // Fewer than kCell bytes are left, so the full text is handed on and new room
                    // is taken. This way one cell's two lines never pass the end of the room.
                    if (o > last) {
                      block.advance(o);
                      o = block.room(ExportWriter::kMaxPiece);
                      last = o + ExportWriter::kMaxPiece - kCell;
                    }
                    const auto a = static_cast<size_t>(j);
                    if (flag) {
                      o = upper.copy(a, o);
                      o = lower.copy(a, o);
                      o = upper.copy(a - 1, o);
                      o = putText(o, "\r\n");
                      o = lower.copy(a - 1, o);
                      o = lower.copy(a, o);
                      o = upper.copy(a - 1, o);
                    } else {
                      o = upper.copy(a, o);
                      o = lower.copy(a, o);
                      o = lower.copy(a - 1, o);
                      o = putText(o, "\r\n");
                      o = upper.copy(a, o);
                      o = upper.copy(a - 1, o);
                      o = lower.copy(a - 1, o);
                    }
                    o = putText(o, "\r\n");
                    flag = !flag;
                  }
                  // Hands on what the row's last cells wrote, even when that is nothing.
                  block.advance(o);
                });
}

}  // namespace qv

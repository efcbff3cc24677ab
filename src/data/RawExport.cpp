#include "data/RawExport.h"

#include <utility>

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeRaw(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const FormattedNumbers x = columnPositions(grid, patterns::kUpTo4);
  out.put("Object1\r\n");

  RowTexts lower;  // row i - 1
  RowTexts upper;  // row i
  if (rows > 1) upper.fill(grid, 0, patterns::kUpTo4, Precision::Double);
  for (int i = 1; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    std::swap(lower, upper);
    upper.fill(grid, i, patterns::kUpTo4, Precision::Double);
    // Vertex (a, b): X(a), Y(b), z(a, b), with b either this row or the one below.
    auto vertex = [&](char* o, int a, const RowTexts& r) {
      *o++ = ' ';
      o = x.copy(static_cast<size_t>(a), o);
      *o++ = ' ';
      std::memcpy(o, r.y, static_cast<size_t>(r.yLength));
      o += r.yLength;
      *o++ = ' ';
      return r.z.copy(static_cast<size_t>(a), o);
    };
    bool flag = (i % 2) == 1;
    for (int j = 1; j < cols; ++j) {
      if (!grid.cellValid(j, i)) continue;
      char* o = out.room(2048);
      // The leading blank of each line is the separator before its first vertex.
      if (flag) {
        o = vertex(o, j, upper);
        o = vertex(o, j, lower);
        o = vertex(o, j - 1, upper);
        o = putText(o, "\r\n");
        o = vertex(o, j - 1, lower);
        o = vertex(o, j, lower);
        o = vertex(o, j - 1, upper);
      } else {
        o = vertex(o, j, upper);
        o = vertex(o, j, lower);
        o = vertex(o, j - 1, lower);
        o = putText(o, "\r\n");
        o = vertex(o, j, upper);
        o = vertex(o, j - 1, upper);
        o = vertex(o, j - 1, lower);
      }
      o = putText(o, "\r\n");
      out.advance(o);
      flag = !flag;
    }
  }
}

}  // namespace qv

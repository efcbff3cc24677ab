#include "data/RawExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeRaw(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int cols = grid.columns();
  const FormattedNumbers x = columnPositions(grid, patterns::kUpTo4);
  out.put("Object1\r\n");

  // Vertex (a, b): X(a), Y(b), z(a, b), with b either this row or the one below.
  auto vertex = [&](char* o, int a, const RowTexts& r) {
    *o++ = ' ';
    o = x.copy(static_cast<size_t>(a), o);
    *o++ = ' ';
    o = r.copyY(o);
    *o++ = ' ';
    return r.z.copy(static_cast<size_t>(a), o);
  };
  writeRowPairs(grid, out, hooks, patterns::kUpTo4, Precision::Double,
                [&](int i, const RowTexts& lower, const RowTexts& upper) {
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
                });
}

}  // namespace qv

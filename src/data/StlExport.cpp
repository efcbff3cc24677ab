#include "data/StlExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeStl(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int cols = grid.columns();
  const FormattedNumbers x = columnPositions(grid, patterns::kUpTo12, Precision::Single);
  out.put("solid OBJECT\r\n");

  // Vertex (a, b): Y(b), X(a), z(a, b); the row position comes first.
  auto vertex = [&](char* o, int a, const RowTexts& r) {
    o = putText(o, "  vertex ");
    o = r.copyY(o);
    *o++ = ' ';
    o = x.copy(static_cast<size_t>(a), o);
    *o++ = ' ';
    o = r.z.copy(static_cast<size_t>(a), o);
    return putText(o, "\r\n");
  };
  writeRowPairs(grid, out, hooks, patterns::kUpTo12, Precision::Single,
                [&](int i, const RowTexts& lower, const RowTexts& upper) {
                  for (int j = 1; j < cols; ++j) {
                    if (!grid.cellValid(j, i)) continue;
                    char* o = out.room(ExportWriter::kMaxPiece);
                    // Both facets split the cell along the diagonal from (j, i-1) to (j-1, i).
                    o = putText(o, "facet normal 0.0 0.0 0.0\r\n outer loop\r\n");
                    o = vertex(o, j, upper);
                    o = vertex(o, j, lower);
                    o = vertex(o, j - 1, upper);
                    o = putText(
                        o, " endloop\r\nendfacet\r\nfacet normal 0.0 0.0 0.0\r\n outer loop\r\n");
                    o = vertex(o, j - 1, lower);
                    o = vertex(o, j - 1, upper);
                    o = vertex(o, j, lower);
                    o = putText(o, " endloop\r\nendfacet\r\n");
                    out.advance(o);
                  }
                });
  out.put("endsolid\r\n");
}

}  // namespace qv

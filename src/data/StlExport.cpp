/*
 * Writes a height grid as ASCII STL: a solid header, two triangular facets for each cell whose
 * corners are valid, then the end line. The vertex lambda and the facet writer both go to
 * writeRowPairs, which calls the facet writer with a lower and an upper row's texts. Each facet
 * copies three ready vertex texts instead of formatting numbers.
 */
#include "data/StlExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeStl(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
  const NumberPattern& p = patterns::kUpTo12;
  const int cols = grid.columns();
  const FormattedNumbers columns = columnPositions(grid, p, Precision::Single);
  const FormattedNumbers::View x = columns.view();
  out.put("solid OBJECT\r\n");

  // Vertex (a, b): Y(b), X(a), z(a, b); the row position comes first.
  auto vertex = [&](char* o, std::string_view y, int a, float z) {
    o = putText(o, "  vertex ");
    o = copyNumberText(o, y);
    *o++ = ' ';
    o = x.copy(static_cast<size_t>(a), o);
    *o++ = ' ';
    o = putNumber(o, z, p);
    return putText(o, "\r\n");
  };
  writeRowPairs(grid, out, hooks, p, Precision::Single, lanes, vertex,
                [&](RowBlock& block, int, const RowTexts& lowerRow, const RowTexts& upperRow) {
                  const FormattedNumbers::View lower = lowerRow.points.view();
                  const FormattedNumbers::View upper = upperRow.points.view();
                  // Starts at column 1 because each cell spans columns j-1 and j. With cols 3,
                  // cells 1 and 2 are written.
                  for (int j = 1; j < cols; ++j) {
                    if (!cellValid(lowerRow.measured.data(), upperRow.measured.data(), j)) continue;
                    const auto a = static_cast<size_t>(j);
                    // Reserves room for both facets at once; advance commits it after the last
                    // text.
                    char* o = block.room(ExportWriter::kMaxPiece);
                    // Both facets split the cell along the diagonal from (j, i-1) to (j-1, i).
                    o = putText(o, "facet normal 0.0 0.0 0.0\r\n outer loop\r\n");
                    o = upper.copy(a, o);
                    o = lower.copy(a, o);
                    o = upper.copy(a - 1, o);
                    o = putText(
                        o, " endloop\r\nendfacet\r\nfacet normal 0.0 0.0 0.0\r\n outer loop\r\n");
                    o = lower.copy(a - 1, o);
                    o = upper.copy(a - 1, o);
                    o = lower.copy(a, o);
                    o = putText(o, " endloop\r\nendfacet\r\n");
                    block.advance(o);
                  }
                });
  out.put("endsolid\r\n");
}

}  // namespace qv

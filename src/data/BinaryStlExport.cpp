#include "data/BinaryStlExport.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/ByteOrder.h"
#include "data/GridRows.h"

namespace qv {

namespace {

// Must not start with "solid": readers take such a file for ASCII.
constexpr char kHeader[] =
    "Quorvane binary STL: x = row position, y = column position, z = height (inch)";
static_assert(sizeof kHeader - 1 <= 80);

}  // namespace

bool binaryStlFits(const HeightGrid& grid) {
  const std::uint64_t cells =
      static_cast<std::uint64_t>(grid.gridrows > 1 ? grid.gridrows - 1 : 0) *
      static_cast<std::uint64_t>(grid.columns() > 1 ? grid.columns() - 1 : 0);
  return 2 * cells <= 0xFFFFFFFFull;
}

void writeBinaryStl(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  char* o = out.room(84);
  std::memset(o, 0, 80);
  std::memcpy(o, kHeader, sizeof kHeader - 1);
  o = putLe32(o + 80, static_cast<std::uint32_t>(2 * grid.validCells()));
  out.advance(o);

  // Vertex (a, b): Y(b), X(a), z(a, b), each rounded to single precision as
  // the ASCII solid rounds them.
  std::vector<float> x(static_cast<size_t>(cols));
  for (int j = 0; j < cols; ++j) x[static_cast<size_t>(j)] = static_cast<float>(j * grid.gridxres);
  auto vertex = [&](char* p, float y, int a, const float* z) {
    p = putLeFloat(p, y);
    p = putLeFloat(p, x[static_cast<size_t>(a)]);
    return putLeFloat(p, z[a]);
  };
  auto facetStart = [](char* p) {
    std::memset(p, 0, 12);  // zero normal
    return p + 12;
  };
  GridRows rowsOf(grid);
  for (int i = 1; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    const auto [lower, upper] = rowsOf.rowPair(i);
    const float yUpper = static_cast<float>(i * grid.gridyres);
    const float yLower = static_cast<float>((i - 1) * grid.gridyres);
    for (int j = 1; j < cols; ++j) {
      if (!HeightGrid::cornersValid(upper[j], lower[j], upper[j - 1], lower[j - 1])) continue;
      char* p = out.room(100);
      // Both facets split the cell along the diagonal from (j, i-1) to (j-1, i).
      p = facetStart(p);
      p = vertex(p, yUpper, j, upper);
      p = vertex(p, yLower, j, lower);
      p = vertex(p, yUpper, j - 1, upper);
      *p++ = 0;
      *p++ = 0;
      p = facetStart(p);
      p = vertex(p, yLower, j - 1, lower);
      p = vertex(p, yUpper, j - 1, upper);
      p = vertex(p, yLower, j, lower);
      *p++ = 0;
      *p++ = 0;
      out.advance(p);
    }
  }
}

}  // namespace qv

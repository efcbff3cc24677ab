#include "data/BitmapExport.h"

#include <algorithm>
#include <cstdint>

#include "data/ByteOrder.h"
#include "data/GridRows.h"

namespace qv {

namespace {

std::uint64_t strideOf(int cols) {
  return (3ull * static_cast<std::uint64_t>(cols) + 3) & ~3ull;
}

}  // namespace

bool bitmapFits(const HeightGrid& grid) {
  return strideOf(grid.columns()) * static_cast<std::uint64_t>(grid.gridrows) + 54 <= 0xFFFFFFFFull;
}

namespace {

// The grey levels of `n` heights at `z` into `out`, as greyLevel gives them,
// written so that the compiler can take several at once: a clamped g turns
// into the same level as the branches of greyLevel (NaN included, as 0), and
// between 0 and 255 the integer part of g + 0.5 is roundhalfup(g).
void greyLevels(const float* z, int n, float zmin, float zmax, unsigned char* out) {
  if (!(zmax > zmin)) {
    std::fill(out, out + n, 0);
    return;
  }
  const double lo = zmin, range = static_cast<double>(zmax) - zmin;
  for (int k = 0; k < n; ++k) {
    const double g = 255.0 * (static_cast<double>(z[k]) - lo) / range;
    const double c = g > 0 ? (g < 255 ? g : 255.0) : 0.0;
    const auto level = static_cast<unsigned char>(static_cast<int>(c + 0.5));
    out[k] = z[k] > kInvalidHeight ? 0 : level;
  }
}

}  // namespace

unsigned char greyLevel(float z, float zmin, float zmax) {
  unsigned char level = 0;
  greyLevels(&z, 1, zmin, zmax, &level);
  return level;
}

void writeBitmap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const auto stride = static_cast<std::uint32_t>(strideOf(cols));
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(rows);
  char* o = out.room(54);
  *o++ = 'B';
  *o++ = 'M';
  o = putLe(o, imageSize + 54, 4);
  o = putLe(o, 0, 2);
  o = putLe(o, 0, 2);
  o = putLe(o, 54, 4);
  o = putLe(o, 40, 4);
  o = putLe(o, static_cast<std::uint32_t>(cols), 4);
  o = putLe(o, static_cast<std::uint32_t>(rows), 4);
  o = putLe(o, 1, 2);
  o = putLe(o, 24, 2);
  o = putLe(o, 0, 4);
  o = putLe(o, imageSize, 4);
  o = putLe(o, 3790, 4);
  o = putLe(o, 3790, 4);
  o = putLe(o, 0, 4);
  o = putLe(o, 0, 4);
  out.advance(o);

  const std::uint32_t padding = stride - 3u * static_cast<std::uint32_t>(cols);
  GridRows rowsOf(grid);
  // Pixels go in pieces that fit the writer's room.
  constexpr int kPiece = static_cast<int>(ExportWriter::kMaxPiece / 3);
  unsigned char greys[kPiece];
  for (int i = 0; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    const float* row = rowsOf.row(i);
    for (int j0 = 0; j0 < cols; j0 += kPiece) {
      const int n = std::min(cols - j0, kPiece);
      greyLevels(row + j0, n, grid.zmin, grid.zmax, greys);
      o = out.room(3 * static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        o[0] = o[1] = o[2] = static_cast<char>(greys[k]);
        o += 3;
      }
      out.advance(o);
    }
    o = out.room(4);
    for (std::uint32_t k = 0; k < padding; ++k) *o++ = 0;
    out.advance(o);
  }
}

}  // namespace qv

#include "data/BitmapExport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/ByteOrder.h"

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
  // The grid is stored a column at a time: the grey levels of a block of rows
  // are taken column by column, a few neighbouring heights at once. A block
  // starts at every row where events may run, so that they run before the
  // rows they could touch are read.
  constexpr int kBlock = 50;
  static_assert(50 % kBlock == 0);
  std::vector<unsigned char> greys(static_cast<size_t>(kBlock) * static_cast<size_t>(cols));
  // Pixels go in pieces that fit the writer's room.
  constexpr int kPiece = static_cast<int>(ExportWriter::kMaxPiece / 3);
  for (int i = 0; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    const int b = i % kBlock;
    if (b == 0) {
      const int n = std::min(kBlock, rows - i);
      for (int j = 0; j < cols; ++j)
        greyLevels(grid.z.data() + static_cast<size_t>(j) * static_cast<size_t>(rows) + i, n,
                   grid.zmin, grid.zmax,
                   greys.data() + static_cast<size_t>(j) * kBlock);
    }
    const unsigned char* g = greys.data() + b;
    for (int j0 = 0; j0 < cols; j0 += kPiece) {
      const int j1 = std::min(cols, j0 + kPiece);
      o = out.room(3 * static_cast<size_t>(j1 - j0));
      for (int j = j0; j < j1; ++j) {
        o[0] = o[1] = o[2] = static_cast<char>(g[static_cast<size_t>(j) * kBlock]);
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

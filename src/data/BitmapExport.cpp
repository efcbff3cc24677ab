#include "data/BitmapExport.h"

#include <algorithm>
#include <cstdint>

#include "data/ByteOrder.h"
#include "text/NumberText.h"

namespace qv {

namespace {

std::uint64_t strideOf(int cols) {
  return (3ull * static_cast<std::uint64_t>(cols) + 3) & ~3ull;
}

}  // namespace

bool bitmapFits(const HeightGrid& grid) {
  return strideOf(grid.columns()) * static_cast<std::uint64_t>(grid.gridrows) + 54 <= 0xFFFFFFFFull;
}

unsigned char greyLevel(float z, float zmin, float zmax) {
  if (z > kInvalidHeight || !(zmax > zmin)) return 0;
  const double g = 255.0 * (static_cast<double>(z) - zmin) / (static_cast<double>(zmax) - zmin);
  if (!(g > 0)) return 0;
  if (g >= 255) return 255;
  return static_cast<unsigned char>(roundhalfup(g));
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
  // Pixels go in pieces that fit the writer's room.
  constexpr int kPiece = static_cast<int>(ExportWriter::kMaxPiece / 3);
  for (int i = 0; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    for (int j0 = 0; j0 < cols; j0 += kPiece) {
      const int j1 = std::min(cols, j0 + kPiece);
      o = out.room(3 * static_cast<size_t>(j1 - j0));
      for (int j = j0; j < j1; ++j) {
        const char g = static_cast<char>(greyLevel(grid.at(j, i), grid.zmin, grid.zmax));
        o[0] = o[1] = o[2] = g;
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

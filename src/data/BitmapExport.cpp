#include "data/BitmapExport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The level of one height: 255 (z - zmin) / (zmax - zmin), clamped to 0 ...
// 255, rounded half up (NaN gives 0); an invalid point is black.
unsigned char exactLevel(float z, double lo, double range) {
  const double g = 255.0 * (static_cast<double>(z) - lo) / range;
  const double c = g > 0 ? (g < 255 ? g : 255.0) : 0.0;
  return z > kInvalidHeight ? 0 : static_cast<unsigned char>(static_cast<int>(c + 0.5));
}

// g in single precision, with a multiplication by scale = 255 / (zmax - zmin)
// for the division: an invalid height or NaN becomes zmin, black like them,
// and heights are clamped to zmin ... zmax before the arithmetic rather than
// g after it (g only grows with z, and is 0 at zmin and 255 within 1e-4 at
// zmax, so the levels are the same).
inline float scaledHeight(float z, float zmin, float zmax, float scale) {
  const float valid = z <= kInvalidHeight ? z : zmin;
  return (std::min(std::max(valid, zmin), zmax) - zmin) * scale;
}

// Nonzero when g + 0.5 lies within 2e-4 of an integer: a rounding edge.
inline int nearEdge(float g) {
  return static_cast<int>(g + (0.5f + 2e-4f)) - static_cast<int>(g + (0.5f - 2e-4f));
}

// The levels of `n` heights from scaledHeight, four at a time; returns
// nonzero when one of them is near a rounding edge. Kept out of line:
// inlined, the compiler moves parts of the arithmetic into the clamp's
// branches and then takes the heights one at a time.
[[gnu::noinline]] int scaledLevels(const float* z, int n, float zmin, float zmax, float scale,
                                   unsigned char* out) {
  int edges = 0;
  for (int k = 0; k < n; ++k) {
    const float g = scaledHeight(z[k], zmin, zmax, scale);
    edges |= nearEdge(g);
    out[k] = static_cast<unsigned char>(static_cast<int>(g + 0.5f));
  }
  return edges;
}

// The grey levels of `n` heights at `z` into `out`, as exactLevel gives them.
// Single precision errs by under 5e-5 where g is up to 256 (three roundings
// of 6e-8 each; the range is kept wide enough that no subnormal or infinite
// number comes up) and g + 0.5 by another 1.5e-5, so wherever g + 0.5 lies
// further than 2e-4 from an integer both round to the same level; the heights
// closer than that to a rounding edge are worked out again the exact way.
void greyLevels(const float* z, int n, float zmin, float zmax, unsigned char* out) {
  if (!(zmax > zmin)) {
    std::fill(out, out + n, 0);
    return;
  }
  const double lo = zmin, range = static_cast<double>(zmax) - zmin;
  if (!(range >= 1e-30 && std::isfinite(zmax - zmin))) {
    for (int k = 0; k < n; ++k) out[k] = exactLevel(z[k], lo, range);
    return;
  }
  const auto scale = static_cast<float>(255.0 / range);
  if (scaledLevels(z, n, zmin, zmax, scale, out) != 0)
    for (int k = 0; k < n; ++k)
      if (nearEdge(scaledHeight(z[k], zmin, zmax, scale))) out[k] = exactLevel(z[k], lo, range);
}

}  // namespace

unsigned char greyLevel(float z, float zmin, float zmax) {
  unsigned char level = 0;
  greyLevels(&z, 1, zmin, zmax, &level);
  return level;
}

void writeBitmap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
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
  // Rows go in bands, a band a chunk: the levels of each column's stretch of
  // the band are worked out where the grid keeps the heights, side by side,
  // and each row then gathers its levels from the band (a quarter of the
  // bytes a copy of the heights into rows would move).
  constexpr int kBand = 64;
  constexpr int kAhead = 4;
  std::vector<unsigned char> bands[2];
  writeRowChunks(out, hooks, 0, rows, kBand, lanes, [&](RowBlock& block, int lane, int lo, int hi) {
    std::vector<unsigned char>& band = bands[lane];
    band.resize(static_cast<size_t>(cols) * kBand);
    const int n = hi - lo;
    const float* column = grid.z.data() + lo;  // column 0, row lo
    for (int j = 0; j < cols; ++j, column += rows) {
      // The stretch a few columns on is asked for early: columns lie far apart.
      if (j + kAhead < cols)
        for (int r = 0; r < n; r += 16)
          __builtin_prefetch(column + kAhead * static_cast<size_t>(rows) + r);
      greyLevels(column, n, grid.zmin, grid.zmax, band.data() + static_cast<size_t>(j) * kBand);
    }
    for (int i = lo; i < hi; ++i) {
      const unsigned char* levels = band.data() + (i - lo);
      // Each pixel is one 4-byte store of its level three times, the fourth
      // byte overwritten by the next pixel or the padding (one byte spare).
      char* o = block.room(stride + 1);
      for (int j = 0; j < cols; ++j) {
        const std::uint32_t pixel = levels[static_cast<size_t>(j) * kBand] * 0x010101u;
        std::memcpy(o + 3 * j, &pixel, 4);
      }
      o += 3 * cols;
      for (std::uint32_t k = 0; k < padding; ++k) *o++ = 0;
      block.advance(o);
    }
  });
}

}  // namespace qv

#include "data/PlyExport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/ByteOrder.h"
#include "data/GridRows.h"
#include "data/MeshLayout.h"

namespace qv {

namespace {

std::string plyHeader(const HeightGrid& grid, size_t vertices, size_t faces) {
  // Text with LF line ends, as PLY readers expect; even with the longest
  // number texts it stays well within ExportWriter::kMaxPiece.
  return "ply\nformat binary_little_endian 1.0\ncomment " + meshDescription(grid) +
         "\nelement vertex " + std::to_string(vertices) +
         "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
         std::to_string(faces) + "\nproperty list uchar uint vertex_indices\nend_header\n";
}

}  // namespace

bool plyFits(const HeightGrid& grid) {
  return static_cast<std::uint64_t>(grid.gridrows) * static_cast<std::uint64_t>(grid.columns()) <=
         0xFFFFFFFFull;
}

void writePly(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  // Within 32 bits: plyFits.
  const std::vector<std::uint64_t> rowStart = rowVertexStarts(grid);
  out.put(plyHeader(grid, rowStart.back(), 2 * grid.validCells()));

  // The vertices take one pass over the rows and the faces another: the
  // progress runs once from 0 to 1 over both.
  const int steps = rows + (rows > 1 ? rows - 1 : 0);
  int step = 0;
  auto nextStep = [&] {
    hooks.reportProgress(static_cast<double>(step + 1) / steps);
    hooks.beforeRow(step);
    ++step;
  };
  GridRows rowsOf(grid);
  for (int i = 0; i < rows && !out.failed(); ++i) {
    nextStep();
    const float* z = rowsOf.row(i);
    const float y = static_cast<float>(i * grid.gridyres);
    for (int j = 0; j < cols; ++j) {
      if (z[j] > kInvalidHeight) continue;
      char* p = out.room(12);
      p = putLeFloat(p, y);
      p = putLeFloat(p, static_cast<float>(j * grid.gridxres));
      out.advance(putLeFloat(p, z[j]));
    }
  }

  // Vertex indices of the points of the rows below and above the cells.
  std::vector<std::uint32_t> lowerIndex(static_cast<size_t>(cols));
  std::vector<std::uint32_t> upperIndex(static_cast<size_t>(cols));
  auto indexRow = [&](int i, const float* z, std::vector<std::uint32_t>& index) {
    auto n = static_cast<std::uint32_t>(rowStart[static_cast<size_t>(i)]);
    for (int j = 0; j < cols; ++j) {
      index[static_cast<size_t>(j)] = n;
      n += z[j] > kInvalidHeight ? 0 : 1;
    }
  };
  if (rows > 1) indexRow(0, rowsOf.row(0), upperIndex);
  auto face = [](char* p, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    *p++ = 3;
    p = putLe32(p, a);
    p = putLe32(p, b);
    return putLe32(p, c);
  };
  for (int i = 1; i < rows && !out.failed(); ++i) {
    nextStep();
    const auto [lower, upper] = rowsOf.rowPair(i);
    std::swap(lowerIndex, upperIndex);
    indexRow(i, upper, upperIndex);
    const std::uint32_t* lo = lowerIndex.data();
    const std::uint32_t* up = upperIndex.data();
    for (int j = 1; j < cols; ++j) {
      if (!HeightGrid::cornersValid(upper[j], lower[j], upper[j - 1], lower[j - 1])) continue;
      // The solid's two facets: (j, i), (j, i-1), (j-1, i) and (j-1, i-1), (j-1, i), (j, i-1).
      char* p = out.room(26);
      p = face(p, up[j], lo[j], up[j - 1]);
      out.advance(face(p, lo[j - 1], up[j - 1], lo[j]));
    }
  }
}

}  // namespace qv

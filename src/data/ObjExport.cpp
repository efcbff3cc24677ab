#include "data/ObjExport.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"
#include "data/MeshLayout.h"

namespace qv {

namespace {

// A vertex number as text, counted up in place: the vertices of a row are
// numbered one after the other, and adding one to a text is cheaper than
// making it anew.
class VertexNumber {
 public:
  void set(std::uint64_t n) {
    len_ = static_cast<int>(std::to_chars(text_, text_ + sizeof text_, n).ptr - text_);
  }
  void next() {
    int k = len_ - 1;
    while (k >= 0 && text_[k] == '9') text_[k--] = '0';
    if (k >= 0) {
      ++text_[k];
    } else {
      text_[0] = '1';
      text_[len_++] = '0';  // all nines: the number grows by a digit of 0 at its end
    }
  }
  char* put(char* o) const { return copyShortText(o, text_, static_cast<size_t>(len_)); }

 private:
  char text_[64] = {};  // read whole by copyShortText
  int len_ = 0;
};

// The vertex numbers of one row's valid points, and which points are valid.
struct RowNumbers {
  FormattedNumbers texts;
  std::vector<unsigned char> measured;

  void fill(std::uint64_t first, const float* z, int cols, VertexNumber& n) {
    measured.resize(static_cast<size_t>(cols));
    texts.clear();
    n.set(first);
    for (int j = 0; j < cols; ++j) {
      const bool valid = !(z[j] > kInvalidHeight);
      measured[static_cast<size_t>(j)] = valid;
      if (valid) {
        texts.add([&](char* o) { return n.put(o); });
        n.next();
      } else {
        texts.add([](char* o) { return o; });
      }
    }
  }
};

// The hooks of one of the two passes over the rows (the vertices, then the
// faces between rows 1 ... rows - 1): the progress runs once from 0 to 1 over
// both, a step for each row of each pass.
RowHooks passHooks(const RowHooks& hooks, int rows, bool faces) {
  RowHooks pass;
  pass.events = hooks.events;
  if (hooks.progress) {
    const double steps = rows + (rows > 1 ? rows - 1 : 0);
    pass.progress = [progress = hooks.progress, rows, steps, faces](double f) {
      const double row = f * rows;  // rows done in this pass
      progress((faces ? rows + row - 1 : row) / steps);
    };
  }
  return pass;
}

}  // namespace

void writeObj(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const std::vector<std::uint64_t> rowStart = rowVertexStarts(grid);
  out.put("# " + meshDescription(grid) + "\r\n# " + std::to_string(rowStart.back()) +
          " vertices, " + std::to_string(2 * grid.validCells()) + " triangles\r\n");

  // The vertices: the table's lines with "v " in front.
  const FormattedNumbers columns = columnPositions(grid, patterns::kUpTo4, Precision::Double, " ");
  writeValidHeights<patterns::kUpTo4>(
      grid, out, passHooks(hooks, rows, false), lanes,
      [](char* o, std::string_view y) {
        o = putText(o, "v ");
        o = copyNumberText(o, y);
        return putText(o, " ");
      },
      columns);
  if (out.failed()) return;

  // The faces: the solid's two facets of each valid cell, (j, i), (j, i-1),
  // (j-1, i) and (j-1, i-1), (j-1, i), (j, i-1).
  struct Lane {
    GridRows rows;
    RowNumbers lower;
    RowNumbers upper;
    VertexNumber number;
  };
  const int chunkRows = chunkRowsFor(cols);
  Lane state[2] = {{GridRows(grid, chunkRows), {}, {}, {}},
                   {GridRows(grid, chunkRows), {}, {}, {}}};
  constexpr size_t kRoom = 4096;
  constexpr size_t kCell = 512;  // two lines of six numbers, each copied as 32 or 64 bytes
  writeRowChunks(
      out, passHooks(hooks, rows, true), 1, rows, chunkRows, lanes,
      [&](RowBlock& block, int lane, int lo, int hi) {
        Lane& s = state[lane];
        s.upper.fill(rowStart[static_cast<size_t>(lo) - 1] + 1, s.rows.rowPair(lo).first, cols,
                     s.number);
        for (int i = lo; i < hi; ++i) {
          std::swap(s.lower, s.upper);
          s.upper.fill(rowStart[static_cast<size_t>(i)] + 1, s.rows.rowPair(i).second, cols,
                       s.number);
          const FormattedNumbers::View down = s.lower.texts.view();
          const FormattedNumbers::View up = s.upper.texts.view();
          const unsigned char* downMeasured = s.lower.measured.data();
          const unsigned char* upMeasured = s.upper.measured.data();
          char* o = block.room(kRoom);
          const char* last = o + kRoom - kCell;
          for (int j = 1; j < cols; ++j) {
            if (!cellValid(downMeasured, upMeasured, j)) continue;
            if (o > last) {
              block.advance(o);
              o = block.room(kRoom);
              last = o + kRoom - kCell;
            }
            const auto a = static_cast<size_t>(j);
            o = putText(o, "f ");
            o = up.copy(a, o);
            *o++ = ' ';
            o = down.copy(a, o);
            *o++ = ' ';
            o = up.copy(a - 1, o);
            o = putText(o, "\r\nf ");
            o = down.copy(a - 1, o);
            *o++ = ' ';
            o = up.copy(a - 1, o);
            *o++ = ' ';
            o = down.copy(a, o);
            o = putText(o, "\r\n");
          }
          block.advance(o);
        }
      });
}

}  // namespace qv

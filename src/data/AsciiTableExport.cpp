#include "data/AsciiTableExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeAsciiTable(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const NumberPattern& p = patterns::kUpTo4;
  const FormattedNumbers x = columnPositions(grid, p);
  char y[64];
  for (int i = 0; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    const int yLength = formatNumberTo(y, i * grid.gridyres, p);
    for (int j = 0; j < cols; ++j) {
      const float z = grid.at(j, i);
      if (z > kInvalidHeight) continue;
      char* o = out.room(256);
      std::memcpy(o, y, static_cast<size_t>(yLength));
      o += yLength;
      *o++ = ' ';
      o = x.copy(static_cast<size_t>(j), o);
      *o++ = ' ';
      o = putNumber(o, z, p);
      o = putText(o, "\r\n");
      out.advance(o);
    }
  }
}

}  // namespace qv

#include "data/DxfExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeDxf(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const NumberPattern& p = patterns::kUpTo4;
  const FormattedNumbers x = columnPositions(grid, p);
  out.put("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
  char y[64];
  for (int i = 0; i < rows && !out.failed(); ++i) {
    hooks.reportProgress(static_cast<double>(i + 1) / rows);
    hooks.beforeRow(i);
    const int yLength = formatNumberTo(y, i * grid.gridyres, p);
    for (int j = 0; j < cols; ++j) {
      const float z = grid.at(j, i);
      if (z > kInvalidHeight) continue;
      char* o = out.room(256);
      o = putText(o, "0\r\nPOINT\r\n10\r\n");
      std::memcpy(o, y, static_cast<size_t>(yLength));
      o += yLength;
      o = putText(o, "\r\n20\r\n");
      o = x.copy(static_cast<size_t>(j), o);
      o = putText(o, "\r\n30\r\n");
      o = putNumber(o, z, p);
      o = putText(o, "\r\n");
      out.advance(o);
    }
  }
  out.put("0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace qv

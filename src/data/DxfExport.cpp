#include "data/DxfExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeDxf(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
  // Each point: "0 POINT 10 Y 20 X 30 z", a line each; everything up to the
  // X once per row, the X with the line after it once per column.
  const FormattedNumbers columns =
      columnPositions(grid, patterns::kUpTo4, Precision::Double, "\r\n30\r\n");
  out.put("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
  writeValidHeights<patterns::kUpTo4>(
      grid, out, hooks, lanes,
      [](char* o, std::string_view y) {
        o = putText(o, "0\r\nPOINT\r\n10\r\n");
        o = copyNumberText(o, y);
        return putText(o, "\r\n20\r\n");
      },
      columns);
  out.put("0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace qv

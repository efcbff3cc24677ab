#include "data/DxfExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeDxf(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const NumberPattern& p = patterns::kUpTo4;
  const FormattedNumbers columns = columnPositions(grid, p);
  const FormattedNumbers::View x = columns.view();
  out.put("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
  writeValidHeights(grid, out, hooks, p, [&](char* o, std::string_view y, int j, float z) {
    o = putText(o, "0\r\nPOINT\r\n10\r\n");
    o = copyNumberText(o, y);
    o = putText(o, "\r\n20\r\n");
    o = x.copy(static_cast<size_t>(j), o);
    o = putText(o, "\r\n30\r\n");
    o = putNumber(o, z, p);
    return putText(o, "\r\n");
  });
  out.put("0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

}  // namespace qv

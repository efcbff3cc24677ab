#include "data/AsciiTableExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeAsciiTable(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
  const NumberPattern& p = patterns::kUpTo4;
  // Each line: "Y X z"; "Y " once per row, "X " once per column.
  const FormattedNumbers columns = columnPositions(grid, p, Precision::Double, " ");
  const FormattedNumbers::View x = columns.view();
  writeValidHeights(
      grid, out, hooks, p, lanes,
      [](char* o, std::string_view y) {
        o = copyNumberText(o, y);
        return putText(o, " ");
      },
      [x, &p](char* o, std::string_view start, int j, float z) {
        o = copyText(o, start.data(), start.size());
        o = x.copy(static_cast<size_t>(j), o);
        o = putNumber(o, z, p);
        return putText(o, "\r\n");
      });
}

}  // namespace qv

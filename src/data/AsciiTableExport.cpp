#include "data/AsciiTableExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeAsciiTable(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks, int lanes) {
  // Each line: "Y X z"; "Y " once per row, "X " once per column.
  const FormattedNumbers columns = columnPositions(grid, patterns::kUpTo4, Precision::Double, " ");
  writeValidHeights<patterns::kUpTo4>(
      grid, out, hooks, lanes,
      [](char* o, std::string_view y) {
        o = copyNumberText(o, y);
        return putText(o, " ");
      },
      columns);
}

}  // namespace qv

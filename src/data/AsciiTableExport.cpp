#include "data/AsciiTableExport.h"

#include "data/ExportText.h"
#include "data/FormattedNumbers.h"

namespace qv {

void writeAsciiTable(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const NumberPattern& p = patterns::kUpTo4;
  const FormattedNumbers columns = columnPositions(grid, p);
  const FormattedNumbers::View x = columns.view();
  writeValidHeights(grid, out, hooks, p, [&](char* o, std::string_view y, int j, float z) {
    o = copyNumberText(o, y);
    *o++ = ' ';
    o = x.copy(static_cast<size_t>(j), o);
    *o++ = ' ';
    o = putNumber(o, z, p);
    return putText(o, "\r\n");
  });
}

}  // namespace qv

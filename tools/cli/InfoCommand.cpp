// quorvane-cli info: what a scan data file holds.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "data/ScanFileReader.h"
#include "platform/ConsoleOperator.h"
#include "text/NumberText.h"

namespace qv::cli {

namespace {

// Prints one "name = value" line to standard output, the same form the settings command uses.
void line(const char* name, const std::string& value) {
  std::printf("%s = %s\n", name, value.c_str());
}

}  // namespace

// Takes exactly one argument, the data file. It returns 2 for wrong usage, 1 when the file cannot
// be read, and 0 once every line is printed.
int infoCommand(const Invocation& inv) {
  if (inv.args.size() != 1) {
    std::fprintf(stderr, "usage: quorvane-cli info IN.dat\n");
    return 2;
  }
  ConsoleOperator op;
  HeightGrid grid;
  // Only complete rows are read: rows.held counts them, and rows.announced is what the header
  // promised.
  const ScanFileRows rows = readCompleteRows(inv.args[0], grid, op);
  if (!rows.read) return 1;
  // Invalid heights among the rows the file holds; the missing rows are told apart.
  long long invalid = 0;
  // Only rows below rows.held are walked, so the missing rows of a cut-short file are not counted
  // as invalid; a height counts when it is above kInvalidHeight.
  for (int j = 0; j < grid.columns(); ++j)
    for (int i = 0; i < rows.held; ++i)
      if (grid.at(j, i) > kInvalidHeight) ++invalid;
  line("Y Size", shortestNumber(grid.gridysize));
  line("X Size", shortestNumber(grid.gridxsize));
  line("Y Resolution", shortestNumber(grid.gridyres));
  line("X Resolution", shortestNumber(grid.gridxres));
  // A file cut short shows, for example, "rows = 120 of 400 (the scan was interrupted)" instead of
  // the grid's own row count.
  if (rows.cutShort())
    line("rows", shortestNumber(rows.held) + " of " + shortestNumber(rows.announced) +
                     " (the scan was interrupted)");
  else
    line("rows", shortestNumber(grid.gridrows));
  line("columns", shortestNumber(grid.columns()));
  line("zmin", shortestNumber(grid.zmin));
  line("zmax", shortestNumber(grid.zmax));
  line("invalid", shortestNumber(invalid));
  return 0;
}

}  // namespace qv::cli

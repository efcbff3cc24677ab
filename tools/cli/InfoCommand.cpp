// quorvane-cli info: what a scan data file holds.
#include <charconv>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "data/ScanFileReader.h"
#include "platform/ConsoleOperator.h"

namespace qv::cli {

namespace {

// Shortest text that reads back to the same value.
template <typename T>
std::string exact(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void line(const char* name, const std::string& value) {
  std::printf("%s = %s\n", name, value.c_str());
}

}  // namespace

int infoCommand(const Invocation& inv) {
  if (inv.args.size() != 1) {
    std::fprintf(stderr, "usage: quorvane-cli info IN.dat\n");
    return 2;
  }
  ConsoleOperator op;
  HeightGrid grid;
  if (!readScanFile(inv.args[0], grid, op)) return 1;
  long long invalid = 0;
  for (float z : grid.z)
    if (z > kInvalidHeight) ++invalid;
  line("Y Size", exact(grid.gridysize));
  line("X Size", exact(grid.gridxsize));
  line("Y Resolution", exact(grid.gridyres));
  line("X Resolution", exact(grid.gridxres));
  line("rows", exact(grid.gridrows));
  line("columns", exact(grid.columns()));
  line("zmin", exact(grid.zmin));
  line("zmax", exact(grid.zmax));
  line("invalid", exact(invalid));
  return 0;
}

}  // namespace qv::cli

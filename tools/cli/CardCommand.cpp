// quorvane-cli card: what the program sees of the real servo card, for a
// user setting it up. Only reads: no port of any card is written.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "pci/CardReport.h"
#include "pci/PciTree.h"

namespace qv::cli {

int cardCommand(const Invocation& inv) {
  if (!inv.args.empty()) {
    std::fprintf(stderr, "usage: quorvane-cli card [--app-dir DIR]\n");
    return 2;
  }
  std::string report;
  const int code = pci::cardReport(inv.appFolder, pci::sysfsRoot(), report);
  std::fputs(report.c_str(), stdout);
  return code;
}

}  // namespace qv::cli

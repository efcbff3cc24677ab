/*
 * Fills a temporary folder with the libraries copied from the application build folder, the
 * default scan.cfg and control.cfg, and a sim.cfg made from the given lines.
 */
#include "MachineFolder.h"

#include <filesystem>

#include "config/DefaultFiles.h"

namespace qv::test {

MachineFolder::MachineFolder(std::initializer_list<std::string> simLines,
                             const std::string& scanport) {
  namespace fs = std::filesystem;
  const fs::path built = QUORVANE_APP_DIR;
  for (const char* name : {"libquorvane_sim.so", "varnekpnp.dll", "fifo.ethernet", "fifo.parallel"})
    fs::copy_file(built / name, *this / name);
  fs::copy_file(built / "fifo.ethernet", *this / "fifo.dll");
  write(kScanCfg, defaultScanCfg(scanport));
  write(kControlCfg, defaultControlCfg());
  std::string sim;
  // Every line ends in CR LF, the last one included.
  for (const std::string& line : simLines) sim += line + "\r\n";
  write("sim.cfg", sim);
}

}  // namespace qv::test

/*
 * Opens the selected card's ports, trying the region's resource file first and ioperm second, and
 * builds the user's message when both fail. Each errno is captured right after its attempt,
 * because later calls may overwrite it. refusalText then chooses the message: lockdown when access
 * was denied and a lockdown mode is in force, permission advice when access was only denied, and
 * otherwise the file's strerror text.
 */
#include "pci/SystemPorts.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "pci/IoPortPorts.h"
#include "pci/PciTree.h"
#include "pci/ResourceFilePorts.h"

namespace qv::pci {

namespace fs = std::filesystem;

std::string lockdownMode(const fs::path& sysfsRoot) {
  // "none [integrity] confidentiality": the mode in force is bracketed.
  std::ifstream in(sysfsRoot / "kernel/security/lockdown");
  // Reads the whole file. A missing file gives empty text and therefore no mode.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto open = text.find('['), close = text.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  const std::string mode = text.substr(open + 1, close - open - 1);
  // The mode "none" means no lockdown, so it gives an empty result as well.
  return mode == "none" ? std::string() : mode;
}

std::string refusalText(const fs::path& file, int fileError, int portError,
                        const std::string& lockdown) {
  // An EPERM from ioperm counts as denial even when the file failed for another reason.
  const bool denied = fileError == EACCES || fileError == EPERM || portError == EPERM;
  if (denied && !lockdown.empty())
    return "kernel lockdown (" + lockdown +
           ") keeps every program from the card's ports (PCI resource files and ioperm); "
           "boot with lockdown=none, which may need Secure Boot off";
  if (denied)
    return "permission denied for " + file.string() +
           ": run as root, or install the udev rule and join the quorvane group, or give the "
           "program CAP_SYS_RAWIO (setcap cap_sys_rawio+ep)";
  return "cannot open " + file.string() + ": " + std::strerror(fileError);
}

std::unique_ptr<PortAccess> openSystemPorts(const CardSelection& card, const fs::path& sysfsRoot,
                                            bool write, std::string& error) {
  // For example, region index 2 gives <folder>/resource2.
  const fs::path file = card.device.folder / ("resource" + std::to_string(card.region.index));
  if (auto p = ResourceFilePorts::open(file, write)) return p;
  // Saved before isKernelTree and IoPortPorts run, since either may change errno.
  const int fileError = errno;
  // Stays 0 when ioperm is not tried, so only the file's errno can mark denial.
  int portError = 0;
  if (isKernelTree(sysfsRoot)) {
    if (auto p = IoPortPorts::open(card.region.start, card.region.size())) return p;
    portError = errno;
  }
  error = refusalText(file, fileError, portError, lockdownMode(sysfsRoot));
  return nullptr;
}

}  // namespace qv::pci

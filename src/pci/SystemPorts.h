#pragma once

#include "pci/PortAccess.h"

namespace qv::pci {

// The card's ports the way this system allows: the region's resource file,
// else ioperm where the process has CAP_SYS_RAWIO. ioperm is tried only on
// the kernel's own tree: on a copy (QUORVANE_SYSFS_ROOT) its addresses are
// another machine's. `write` false opens the resource file for reading only.
// Opening writes no port. Nothing and a sentence for the user when neither
// way is open (permissions, kernel lockdown).
std::unique_ptr<PortAccess> openSystemPorts(const CardSelection& card,
                                            const std::filesystem::path& sysfsRoot, bool write,
                                            std::string& error);

// Why neither way opened: the resource file's errno, ioperm's (0 when not
// tried) and the lockdown mode.
std::string refusalText(const std::filesystem::path& file, int fileError, int portError,
                        const std::string& lockdown);

// The kernel lockdown mode when one is in force ("integrity",
// "confidentiality"), else empty.
std::string lockdownMode(const std::filesystem::path& sysfsRoot);

}  // namespace qv::pci

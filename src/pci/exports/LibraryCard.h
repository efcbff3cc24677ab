#pragma once

#include "pci/PciCard.h"

namespace qv::pci {

// The one card of the loaded library. Each build of the library defines it
// with its way to the ports: the system's, or the simulated chips in tests.
PciCard& libraryCard();

}  // namespace qv::pci

// The installed card library reaches the ports the way the system allows.
#include "pci/SystemPorts.h"
#include "pci/exports/LibraryCard.h"

namespace qv::pci {

PciCard& libraryCard() {
  static PciCard card([](const CardSelection& c, const OpenContext& context, std::string& error) {
    return openSystemPorts(c, context.sysfsRoot, true, error);
  });
  return card;
}

}  // namespace qv::pci

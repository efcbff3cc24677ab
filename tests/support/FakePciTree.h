#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace qv::test {

// A PCI tree as the kernel shows it under /sys, made in a temporary folder:
// bus/pci/devices/<slot>/ with vendor, device, enable and resource, and a
// plain resourceN file of the region's size for each I/O region.
class FakePciTree : public TempFolder {
 public:
  struct Region {
    int index;
    std::uint64_t start;
    std::uint64_t size;
    bool io = true;
  };
  // Adds a device; returns its folder.
  std::filesystem::path add(const std::string& slot, std::uint16_t vendor, std::uint16_t device,
                            const std::vector<Region>& regions, bool enabled = true) const;
  std::filesystem::path device(const std::string& slot) const;
};

}  // namespace qv::test

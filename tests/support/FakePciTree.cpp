/*
 * Builds a fake sysfs PCI device folder for tests. For each device, add writes the vendor and
 * device ids as four-digit hex, the enable flag and a seven-line resource table, plus a
 * zero-filled resourceN file for each I/O region.
 */
#include "FakePciTree.h"

#include <cstdio>
#include <fstream>

namespace qv::test {

namespace fs = std::filesystem;

fs::path FakePciTree::device(const std::string& slot) const {
  return path() / "bus/pci/devices" / slot;
}

fs::path FakePciTree::add(const std::string& slot, std::uint16_t vendor, std::uint16_t device,
                          const std::vector<Region>& regions, bool enabled) const {
  const fs::path dir = this->device(slot);
  fs::create_directories(dir);
  char b[96];
  std::snprintf(b, sizeof b, "0x%04x\n", vendor);
  std::ofstream(dir / "vendor") << b;
  std::snprintf(b, sizeof b, "0x%04x\n", device);
  std::ofstream(dir / "device") << b;
  std::ofstream(dir / "enable") << (enabled ? "1\n" : "0\n");
  std::string resource;
  // One line per index 0 to 6. An index that no region names stays all zero, and when two regions
  // share an index the later one wins. Example: start 0xe000 with size 0x20 gives end 0xe01f.
  for (int line = 0; line < 7; ++line) {
    unsigned long long start = 0, end = 0, flags = 0;
    for (const auto& r : regions)
      if (r.index == line) {
        start = r.start;
        end = r.start + r.size - 1;
        flags = r.io ? 0x40101 : 0x140204;
      }
    std::snprintf(b, sizeof b, "0x%016llx 0x%016llx 0x%016llx\n", start, end, flags);
    resource += b;
  }
  std::ofstream(dir / "resource") << resource;
  for (const auto& r : regions)
    if (r.io)
      std::ofstream(dir / ("resource" + std::to_string(r.index)))
          << std::string(static_cast<std::size_t>(r.size), '\0');
  return dir;
}

}  // namespace qv::test

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pci/CardConfig.h"

namespace qv::pci {

// One line of a device's `resource` file that is an I/O region.
struct IoRegion {
  int index = 0;  // N of its resourceN file
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t size() const { return end - start + 1; }
};

struct PciDevice {
  std::string slot;  // "0000:03:00.0"
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::filesystem::path folder;  // <root>/bus/pci/devices/<slot>
  std::vector<IoRegion> ioRegions;
};

// The card card.cfg names, and the I/O region its ports are in.
struct CardSelection {
  PciDevice device;
  IoRegion region;
};

// The kernel's device tree: QUORVANE_SYSFS_ROOT when set (a test's tree, or a
// copy of another machine's), else /sys.
std::filesystem::path sysfsRoot();
// Whether `root` is the running kernel's own sysfs (not a copy).
bool isKernelTree(const std::filesystem::path& root);

// The PCI devices under `root`, by slot; those without an I/O region too.
std::vector<PciDevice> listDevices(const std::filesystem::path& root);

// "0000:03:00.0 10b5:9050 I/O regions 1 (e000-e07f, 128 ports), 2 (...)".
std::string describe(const PciDevice& d);

// The card and region `config` selects among `devices`; nothing and a
// sentence for the user when there is none, more than one, or no usable region.
std::optional<CardSelection> selectCard(const CardConfig& config,
                                        const std::vector<PciDevice>& devices,
                                        const std::filesystem::path& root, std::string& error);

// The card library uses the first 16 ports of the region.
inline constexpr std::uint64_t kCardPorts = 16;

}  // namespace qv::pci

/*
 * Reads the PCI devices of a sysfs tree and picks the card that card.cfg names. listDevices walks
 * bus/pci/devices and reads each device's vendor and device numbers and the I/O-port lines among
 * its first six resource lines, then sorts the devices by slot. selectCard filters that list by
 * the configured ids, settles the slot and then the I/O region. Whenever it returns nothing, it
 * writes a sentence for the user into `error`. sysfsRoot and isKernelTree tell where the tree is
 * and whether it is the live kernel's.
 */
#include "pci/PciTree.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qv::pci {

namespace fs = std::filesystem;

namespace {

// Flag bit of a resource line that marks the range as I/O ports rather than memory.
constexpr std::uint64_t kIoResource = 0x100;
// Compared with the f_type that statfs reports, to tell a mounted sysfs from a plain folder
// holding a copy.
constexpr long kSysfsMagic = 0x62656572;

// Takes the first whitespace-separated word and parses it with base 0, so both "0x10b5" and "4277"
// work. An unreadable or empty file, or characters after the number within the word, give nothing.
std::optional<std::uint64_t> readNumber(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return v;
}

// Each line is "start end flags" in hex. Its position becomes the index, so it matches the N of
// the resourceN file.
std::vector<IoRegion> ioRegions(const fs::path& resourceFile) {
  std::vector<IoRegion> regions;
  std::ifstream in(resourceFile);
  std::string line;
  // The first six lines are the base address registers; later ones (the
  // expansion ROM, bridge windows) are no ports of the card.
  for (int index = 0; index < 6 && std::getline(in, line); ++index) {
    std::istringstream fields(line);
    std::string start, end, flags;
    // A malformed line is skipped but still uses up its index, which keeps the indices of later
    // lines aligned.
    if (!(fields >> start >> end >> flags)) continue;
    IoRegion r{index, std::strtoull(start.c_str(), nullptr, 16),
               std::strtoull(end.c_str(), nullptr, 16)};
    const std::uint64_t f = std::strtoull(flags.c_str(), nullptr, 16);
    // An unassigned register reads as zeros, and end != 0 drops it. For example, e000 e07f with
    // flags 101 is kept with 128 ports.
    if ((f & kIoResource) && r.end >= r.start && r.end != 0) regions.push_back(r);
  }
  return regions;
}

std::string hex(std::uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
  return b;
}

std::string slotsOf(const std::vector<const PciDevice*>& ds) {
  std::string s;
  // Joins the slots with ", " for the error texts.
  for (const auto* d : ds) s += (s.empty() ? "" : ", ") + d->slot;
  return s;
}

}  // namespace

// An empty variable counts as unset.
fs::path sysfsRoot() {
  const char* root = std::getenv("QUORVANE_SYSFS_ROOT");
  return root && *root ? fs::path(root) : fs::path("/sys");
}

bool isKernelTree(const fs::path& root) {
  struct statfs s {};
  // Also false when statfs fails, such as for a folder that does not exist.
  return statfs(root.c_str(), &s) == 0 && static_cast<long>(s.f_type) == kSysfsMagic;
}

std::vector<PciDevice> listDevices(const fs::path& root) {
  std::vector<PciDevice> devices;
  std::error_code ec;
  // A missing devices folder sets ec and gives an empty list instead of throwing.
  for (const auto& e : fs::directory_iterator(root / "bus/pci/devices", ec)) {
    PciDevice d;
    d.folder = e.path();
    d.slot = e.path().filename().string();
    const auto vendor = readNumber(d.folder / "vendor");
    const auto device = readNumber(d.folder / "device");
    // A device whose vendor or device file cannot be read is left out of the list.
    if (!vendor || !device) continue;
    d.vendor = static_cast<std::uint16_t>(*vendor);
    d.device = static_cast<std::uint16_t>(*device);
    d.ioRegions = ioRegions(d.folder / "resource");
    devices.push_back(std::move(d));
  }
  // Slot order makes listings and error texts independent of the order the folder returns.
  std::sort(devices.begin(), devices.end(),
            [](const PciDevice& a, const PciDevice& b) { return a.slot < b.slot; });
  return devices;
}

std::string describe(const PciDevice& d) {
  std::string s = d.slot + " " + idText(d.vendor, d.device);
  // A device with no I/O region is still described, so it can be shown in error texts.
  if (d.ioRegions.empty()) return s + " no I/O region";
  s += d.ioRegions.size() == 1 ? " I/O region " : " I/O regions ";
  for (std::size_t i = 0; i < d.ioRegions.size(); ++i) {
    const auto& r = d.ioRegions[i];
    s += (i ? ", " : "") + std::to_string(r.index) + " (" + hex(r.start) + "-" + hex(r.end) + ", " +
         std::to_string(r.size()) + " ports)";
  }
  return s;
}

std::optional<CardSelection> selectCard(const CardConfig& config,
                                        const std::vector<PciDevice>& devices,
                                        const fs::path& root, std::string& error) {
  const std::string id = idText(config.vendor, config.device);
  std::vector<const PciDevice*> matches;
  for (const auto& d : devices)
    if (d.vendor == config.vendor && d.device == config.device) matches.push_back(&d);
  // With no match, the error names up to four other cards that have I/O ports and counts the rest.
  // For example, six such cards give four names and " and 2 more".
  if (matches.empty()) {
    std::string others;
    int shown = 0, more = 0;
    for (const auto& d : devices) {
      if (d.ioRegions.empty()) continue;
      if (shown < 4)
        others += (shown++ ? ", " : "") + d.slot + " " + idText(d.vendor, d.device);
      else
        ++more;
    }
    if (more) others += " and " + std::to_string(more) + " more";
    error = "no PCI card " + id + " (card.cfg) under " + (root / "bus/pci/devices").string() + "; " +
            (others.empty() ? std::string("no PCI card there has I/O ports")
                            : "cards with I/O ports: " + others);
    return std::nullopt;
  }
  const PciDevice* card = nullptr;
  // A configured slot must belong to one of the matching cards. Without a slot, exactly one match
  // is required.
  if (!config.slot.empty()) {
    for (const auto* d : matches)
      if (d->slot == config.slot) card = d;
    if (!card) {
      error = "no PCI card " + id + " in slot " + config.slot + " (card.cfg); it is in " +
              slotsOf(matches);
      return std::nullopt;
    }
  } else if (matches.size() > 1) {
    error = std::to_string(matches.size()) + " PCI cards " + id + " (" + slotsOf(matches) +
            "): name one as PCI slot in card.cfg";
    return std::nullopt;
  } else {
    card = matches.front();
  }
  const auto& regions = card->ioRegions;
  // A region qualifies when it holds at least kCardPorts ports.
  auto usable = [](const IoRegion& r) { return r.size() >= kCardPorts; };
  std::optional<IoRegion> region;
  // A configured index must name an I/O region of the card that is large enough. Without one, the
  // first large-enough region in index order is taken.
  if (config.region) {
    for (const auto& r : regions)
      if (r.index == *config.region) region = r;
    if (!region) {
      error = "region " + std::to_string(*config.region) + " of the PCI card " + id + " in " +
              card->slot + " is no I/O region (card.cfg Port region); " + describe(*card);
      return std::nullopt;
    }
    if (!usable(*region)) {
      error = "I/O region " + std::to_string(region->index) + " of the PCI card " + id + " in " +
              card->slot + " has " + std::to_string(region->size()) + " ports, the card needs 16";
      return std::nullopt;
    }
  } else {
    const auto it = std::find_if(regions.begin(), regions.end(), usable);
    if (it == regions.end()) {
      error = "the PCI card " + id + " in " + card->slot +
              " has no I/O region of 16 ports or more; " + describe(*card);
      return std::nullopt;
    }
    region = *it;
  }
  // Copies the device and the region, so the selection does not point into `devices`.
  return CardSelection{*card, *region};
}

}  // namespace qv::pci

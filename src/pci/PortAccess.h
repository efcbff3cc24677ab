#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace qv::pci {

struct CardSelection;

// The card's ports as the operating system lets a program reach them: the
// region's resource file, ioperm with inb/outb, or (in tests) the simulated
// machine's chips. Offsets count from the start of the card's I/O region.
class PortAccess {
 public:
  virtual ~PortAccess() = default;
  // 0, or the errno of the failed access (EIO for a short read or write).
  virtual int read(std::uint32_t offset, std::uint8_t& value) = 0;
  virtual int write(std::uint32_t offset, std::uint8_t value) = 0;
  // An access the card library no longer makes because the card was lost;
  // a simulated card lets the time of a port access pass.
  virtual void skipped() {}
  // "resource file /sys/.../resource1", "ioperm ports e000-e00f".
  virtual std::string name() const = 0;
};

// Where the card library runs: its folder (card.cfg, and sim.cfg for a
// simulated card) and the PCI tree.
struct OpenContext {
  std::filesystem::path folder;
  std::filesystem::path sysfsRoot;
};

}  // namespace qv::pci

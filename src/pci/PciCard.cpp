/*
 * Opens the card that card.cfg names and passes byte reads and writes to it. setup first closes
 * any earlier card, then loads card.cfg, selects the card, enables it if it is disabled and opens
 * its ports through the opener given at construction. Only when every step succeeds are the ports
 * and the selection kept and the error cleared. in and out refuse ports outside the region and,
 * once a failure marks the card lost, skip the hardware until close or the next setup.
 */
#include "pci/PciCard.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace qv::pci {

bool enableDevice(const PciDevice& device, std::string& error) {
  std::string state;
  {
    std::ifstream in(device.folder / "enable");
    // No enable file (an older kernel, a partial copy): nothing to do.
    if (!(in >> state) || state != "0") return true;
  }
  std::ofstream out(device.folder / "enable");
  out << "1\n";
  // The flush makes a refused write show in the stream's state before it is tested, so errno still
  // belongs to that failure.
  out.flush();
  if (out) return true;
  error = "the PCI card in " + device.slot + " is disabled and could not be enabled (" +
          std::strerror(errno) + "): run the program once as root";
  return false;
}

std::int16_t PciCard::setup(const std::filesystem::path& folder,
                            const std::filesystem::path& sysfsRoot) {
  close();
  const auto config = CardConfig::load(folder, error_);
  if (!config) return 1;
  auto card = selectCard(*config, listDevices(sysfsRoot), sysfsRoot, error_);
  if (!card || !enableDevice(card->device, error_)) return 1;
  ports_ = opener_(*card, OpenContext{folder, sysfsRoot}, error_);
  if (!ports_) return 1;
  card_ = std::move(card);
  error_.clear();
  return 0;
}

void PciCard::close() {
  ports_.reset();
  card_.reset();
  lost_ = false;
}

bool PciCard::inRegion(std::int16_t port) const {
  // ports_ is tested first, so card_ is dereferenced only while the card is open; setup sets both
  // together. With 16 ports, port 16 is refused.
  return ports_ && port >= 0 && static_cast<std::uint64_t>(port) < card_->region.size();
}

void PciCard::lose(const char* what, std::int16_t port, int err) {
  lost_ = true;
  error_ = "the card in " + card_->device.slot + " stopped answering: " + what + " port " +
           std::to_string(port) + " through the " + ports_->name() + " failed (" +
           std::strerror(err) + ")";
}

std::int16_t PciCard::in(std::int16_t port) {
  if (!inRegion(port)) return 0xFF;
  if (lost_) {
    // Each skipped access is still passed to the port access object.
    ports_->skipped();
    return 0xFF;
  }
  std::uint8_t v = 0xFF;
  if (const int err = ports_->read(static_cast<std::uint32_t>(port), v)) {
    lose("reading", port, err);
    return 0xFF;
  }
  return v;
}

void PciCard::out(std::int16_t port, std::int16_t value) {
  if (!inRegion(port)) return;
  if (lost_) {
    ports_->skipped();
    return;
  }
  if (const int err = ports_->write(static_cast<std::uint32_t>(port),
                                    static_cast<std::uint8_t>(value & 0xFF)))
    lose("writing", port, err);
}

}  // namespace qv::pci

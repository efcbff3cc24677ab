#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pci/PciTree.h"
#include "pci/PortAccess.h"

namespace qv::pci {

// The card library for the real card: finds the card card.cfg names, opens
// its ports and passes the program's bytes to them. Port numbers are offsets
// into the card's I/O region; a port outside it is refused, never written.
// After a failed access the card counts as lost: nothing more is written to
// it and its ports read 0xFF, as a bus does where nothing answers, so the
// program's ready wait ends in a controller fault.
class PciCard {
 public:
  using Opener = std::function<std::unique_ptr<PortAccess>(const CardSelection&,
                                                           const OpenContext&, std::string&)>;

  explicit PciCard(Opener opener) : opener_(std::move(opener)) {}

  // 0 when the card is open; 1 otherwise, error() says why.
  std::int16_t setup(const std::filesystem::path& folder, const std::filesystem::path& sysfsRoot);
  void close();
  std::int16_t in(std::int16_t port);
  void out(std::int16_t port, std::int16_t value);
  // The last failure, for geterrstr.
  const std::string& error() const { return error_; }
  bool lost() const { return lost_; }

 private:
  bool inRegion(std::int16_t port) const;
  void lose(const char* what, std::int16_t port, int err);

  Opener opener_;
  std::unique_ptr<PortAccess> ports_;
  std::optional<CardSelection> card_;
  std::string error_;
  bool lost_ = false;
};

// Sets a disabled device's `enable` to 1, as a driver would; false and a
// sentence when the kernel refuses.
bool enableDevice(const PciDevice& device, std::string& error);

}  // namespace qv::pci

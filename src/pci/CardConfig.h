#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::pci {

// card.cfg in the application folder: which PCI card the card library opens.
// There is no default card: writing to the ports of a card nobody named can
// damage a machine.
struct CardConfig {
  static constexpr const char* kFileName = "card.cfg";

  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::string slot;           // "0000:03:00.0"; empty: the only card that matches
  std::optional<int> region;  // the I/O region's number; none: the first of 16 ports or more

  // Reads `folder`'s card.cfg; nothing and a sentence for the user when it
  // is missing or a value cannot be used.
  static std::optional<CardConfig> load(const std::filesystem::path& folder, std::string& error);
  static std::optional<CardConfig> fromText(const std::string& text, std::string& error);
};

// "10b5:9050", the way lspci names a card.
std::string idText(std::uint16_t vendor, std::uint16_t device);

}  // namespace qv::pci

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::pci {

// The LM628 status byte in words: "&H84 motor off, trajectory complete".
std::string statusText(std::uint8_t status);
// B + 12: "&H05 axis 0 closed, axis 1 open, axis 2 closed, axis 3 open".
std::string homeSwitchText(std::uint8_t switches);
// B + 14: "&H01 the controller is not enabled".
std::string inputText(std::uint8_t inputs);

// What `quorvane-cli card` prints: the PCI devices with I/O regions, the one
// card.cfg in `folder` selects, how the card library would reach its ports
// and whether this process may, and, read through that way without writing
// any port, each chip's status byte, the home switches and the input
// register. 0 when the named card was found and read, 1 otherwise (the last
// line says why).
int cardReport(const std::filesystem::path& folder, const std::filesystem::path& sysfsRoot,
               std::string& out);

}  // namespace qv::pci

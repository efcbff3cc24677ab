/*
 * Builds the output of the card command by appending to out. It lists the devices with I/O
 * regions, loads card.cfg, selects the card with the same selectCard the card library uses and
 * prints a udev rule line for it. It then opens the ports the library's way and only reads them:
 * each axis's status at ports 0, 2, 4 and 6, the home switches at 12 and the input register at 14.
 * A failure appends its reason and returns 1 at once, so the output ends at the step that failed.
 */
#include "pci/CardReport.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "pci/CardConfig.h"
#include "pci/PciTree.h"
#include "pci/SystemPorts.h"

namespace qv::pci {

namespace {

std::string hexByte(std::uint8_t v) {
  char b[8];
  // Two upper-case hexadecimal digits after "&H": 0x84 gives "&H84".
  std::snprintf(b, sizeof b, "&H%02X", v);
  return b;
}

constexpr int kHomeSwitchPort = 12;
constexpr int kInputPort = 14;

}  // namespace

std::string statusText(std::uint8_t status) {
  static const char* const kBits[8] = {"busy",         "command error",   "trajectory complete",
                                       "index pulse",  "wrap-around",     "excessive position error",
                                       "breakpoint reached", "motor off"};
  std::string names;
  // Names are added from bit 0 upwards: 0x84 sets bits 2 and 7 and gives "&H84 trajectory
  // complete, motor off".
  for (int bit = 0; bit < 8; ++bit)
    if (status & (1 << bit)) names += (names.empty() ? "" : ", ") + std::string(kBits[bit]);
  return hexByte(status) + " " + (names.empty() ? "no bit set" : names);
}

std::string homeSwitchText(std::uint8_t switches) {
  std::string s = hexByte(switches);
  // Only the low four bits are read, one per axis, and a set bit reads closed: 0x05 gives axis 0
  // closed, axis 1 open, axis 2 closed, axis 3 open.
  for (int n = 0; n < 4; ++n)
    s += (n ? ", axis " : " axis ") + std::to_string(n) + ((switches >> n) & 1 ? " closed" : " open");
  return s;
}

std::string inputText(std::uint8_t inputs) {
  // Only bit 0 is looked at; when it is set, the controller is not enabled.
  return hexByte(inputs) +
         (inputs & 1 ? " the controller is not enabled" : " the controller is enabled");
}

int cardReport(const std::filesystem::path& folder, const std::filesystem::path& sysfsRoot,
               std::string& out) {
  const auto devices = listDevices(sysfsRoot);
  out += "PCI devices with I/O ports under " + (sysfsRoot / "bus/pci/devices").string() + ":\n";
  bool any = false;
  // Only devices with at least one I/O region are listed.
  for (const auto& d : devices)
    if (!d.ioRegions.empty()) {
      out += "  " + describe(d) + "\n";
      any = true;
    }
  if (!any) out += "  none\n";

  std::string error;
  const auto config = CardConfig::load(folder, error);
  if (!config) {
    out += error + "\n";
    return 1;
  }
  out += "card.cfg names " + idText(config->vendor, config->device) +
         (config->slot.empty() ? "" : " in slot " + config->slot) +
         (config->region ? ", port region " + std::to_string(*config->region) : "") + "\n";
  const auto card = selectCard(*config, devices, sysfsRoot, error);
  if (!card) {
    out += error + "\n";
    return 1;
  }
  char range[64];
  std::snprintf(range, sizeof range, "%llx-%llx",
                static_cast<unsigned long long>(card->region.start),
                static_cast<unsigned long long>(card->region.end));
  out += "Selected: the card in " + card->device.slot + ", I/O region " +
         std::to_string(card->region.index) + " (" + range + ")\n";
  char ids[96];
  std::snprintf(ids, sizeof ids, "ATTR{vendor}==\"0x%04x\", ATTR{device}==\"0x%04x\"",
                card->device.vendor, card->device.device);
  out += "For the quorvane group (installed package), the line of "
         "/etc/udev/rules.d/59-quorvane-card.rules:\n  SUBSYSTEM==\"pci\", " +
         (config->slot.empty() ? std::string() : "KERNEL==\"" + card->device.slot + "\", ") + ids +
         ", ENV{QUORVANE_CARD}=\"1\"\n";
  {
    std::ifstream enable(card->device.folder / "enable");
    std::string state;
    // A missing or unreadable enable file prints nothing.
    if (enable >> state && state == "0")
      out += "The card is disabled; the card library enables it when it opens the card.\n";
  }
  // The card library's own way, opened as it opens it: opening writes nothing.
  auto ports = openSystemPorts(*card, sysfsRoot, true, error);
  if (!ports) {
    out += "The card library cannot open its ports: " + error + "\n";
    return 1;
  }
  out += "Access: " + ports->name() + " (this process may read and write the ports)\n";
  out += "Read without writing any port:\n";
  auto read = [&](int port, std::uint8_t& v) {
    if (const int err = ports->read(static_cast<std::uint32_t>(port), v)) {
      error = "reading port " + std::to_string(port) + " failed (" + std::strerror(err) + ")";
      return false;
    }
    return true;
  };
  // dead stays true only if all four status bytes read 0xFF.
  bool dead = true;
  for (int n = 0; n < 4; ++n) {
    std::uint8_t status = 0;
    // Axis n's status byte is at port 2n.
    if (!read(2 * n, status)) {
      out += error + "\n";
      return 1;
    }
    dead = dead && status == 0xFF;
    out += "  axis " + std::to_string(n) + " status " + statusText(status) + "\n";
  }
  std::uint8_t switches = 0, inputs = 0;
  // If the switch read fails, the input register is not read.
  if (!read(kHomeSwitchPort, switches) || !read(kInputPort, inputs)) {
    out += error + "\n";
    return 1;
  }
  out += "  home switches " + homeSwitchText(switches) + "\n";
  out += "  input register " + inputText(inputs) + "\n";
  if (dead)
    out += "Every chip reads &HFF, as ports read where nothing answers: check the controller's "
           "power and cable, and that this is the card's region.\n";
  return 0;
}

}  // namespace qv::pci

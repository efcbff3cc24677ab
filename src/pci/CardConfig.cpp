/*
 * Reads card.cfg into a CardConfig and refuses any value it cannot use exactly. load finds the
 * file in any letter case and hands its text to fromText. fromText needs a PCI vendor and a PCI
 * device as 16-bit hexadecimal numbers and takes an optional slot and port region; a blank slot or
 * region counts as absent. Each refusal leaves a sentence for the user in error and returns
 * nothing.
 */
#include "pci/CardConfig.h"

#include <cctype>
#include <cstdio>

#include "config/SettingsFile.h"

namespace qv::pci {

namespace {

// The cast to unsigned char is needed because isspace is undefined for negative char values other
// than EOF.
std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// "&H10B5", "0x10b5" or "10b5": one to four hexadecimal digits.
std::optional<std::uint16_t> hex16(const std::string& value) {
  std::string t = trimmed(value);
  // A prefix is stripped only when something follows it: "0x" alone keeps its 'x' and then fails
  // the digit test.
  if (t.size() > 2 && (t.compare(0, 2, "&H") == 0 || t.compare(0, 2, "&h") == 0 ||
                       t.compare(0, 2, "0x") == 0 || t.compare(0, 2, "0X") == 0))
    t = t.substr(2);
  // At most four digits, so the value always fits in 16 bits: "FFFF" gives 65535, and "10000" is
  // refused rather than truncated.
  if (t.empty() || t.size() > 4) return std::nullopt;
  unsigned v = 0;
  for (char c : t) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                           ? c - '0'
                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return static_cast<std::uint16_t>(v);
}

// "0000:03:00.0" (domain:bus:device.function, lower case as sysfs names it);
// "03:00.0" is taken as domain 0000.
std::optional<std::string> slotText(const std::string& value) {
  std::string t = trimmed(value);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Seven characters is bus:device.function without a domain: "03:00.0" becomes "0000:03:00.0".
  if (t.size() == 7) t = "0000:" + t;
  if (t.size() != 12 || t[4] != ':' || t[7] != ':' || t[10] != '.') return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
  // The function is a single digit from 0 to 7.
  if (t[11] < '0' || t[11] > '7') return std::nullopt;
  return t;
}

}  // namespace

std::string idText(std::uint16_t vendor, std::uint16_t device) {
  char b[16];
  std::snprintf(b, sizeof b, "%04x:%04x", vendor, device);
  return b;
}

std::optional<CardConfig> CardConfig::load(const std::filesystem::path& folder,
                                           std::string& error) {
  std::string text, why;
  switch (readSettingsText(findFileAnyCase(folder, kFileName), text, why)) {
    case FileRead::Missing:
      error = "no card.cfg in " + folder.string() +
              ": run quorvane-cli card to list the PCI cards with I/O ports";
      return std::nullopt;
    case FileRead::Refused:
      error = std::string(kFileName) + " " + why;
      return std::nullopt;
    case FileRead::Read:
      break;
  }
  return fromText(text, error);
}

std::optional<CardConfig> CardConfig::fromText(const std::string& text, std::string& error) {
  CardConfig c;
  auto bad = [&](const std::string& key, const std::string& value, const std::string& wanted) {
    error = "card.cfg: \"" + key + " =" + value + "\" should be " + wanted;
    return std::nullopt;
  };
  std::string v;
  // The two keys differ at index 4 ('v' or 'd'), which picks the field each value goes into.
  for (const char* key : {"PCI vendor", "PCI device"}) {
    if (!findsetting(text, key, v)) {
      error = std::string("card.cfg names no ") + key +
              ": run quorvane-cli card to list the PCI cards with I/O ports";
      return std::nullopt;
    }
    const auto id = hex16(v);
    if (!id) return bad(key, v, "a hexadecimal number such as &H10B5 or 0x10b5");
    (key[4] == 'v' ? c.vendor : c.device) = *id;
  }
  // A blank slot leaves slot empty, which selects the only card that matches.
  if (findsetting(text, "PCI slot", v) && !trimmed(v).empty()) {
    const auto slot = slotText(v);
    if (!slot) return bad("PCI slot", v, "a slot such as 0000:03:00.0");
    c.slot = *slot;
  }
  if (findsetting(text, "Port region", v) && !trimmed(v).empty()) {
    const std::string t = trimmed(v);
    // Only one digit from 0 to 5 is accepted, so "05" is refused; the message quotes the untrimmed
    // value.
    if (t.size() != 1 || t[0] < '0' || t[0] > '5') return bad("Port region", v, "a region number from 0 to 5");
    c.region = t[0] - '0';
  }
  return c;
}

}  // namespace qv::pci

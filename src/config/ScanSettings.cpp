/*
 * Reads scan.cfg into ScanSettings through one filling routine that takes its values from a reader
 * function. loadscansettings reads the file that way, and defaultScanSettings reads the text of a
 * freshly made file in the same way. Helpers turn value texts into axis motors, a scanport and
 * saturating 16-bit integers. mainCaption builds the window title from the scanport.
 */
#include "config/ScanSettings.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "Version.h"
#include "config/DefaultFiles.h"
#include "config/SettingsFile.h"
#include "platform/Operator.h"
#include "text/NumberText.h"

namespace qv {

// Only scanport 1 gives the ethernet caption; 0 and port addresses give the parallel one.
std::string mainCaption(std::int32_t scanport) {
  return "Quorvane v" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
         (scanport == 1 ? "     Ethernet Scanner" : "     Parallel Scanner");
}

std::int16_t scanAxisMotor(const std::string& value, std::int16_t fallback) {
  // Matches only these capital letters exactly, so "x" or " X" gives the fallback.
  if (value == "X") return 1;
  if (value == "Y") return 0;
  if (value == "Z") return 2;
  if (value == "A") return 3;
  return fallback;
}

std::int32_t parseScanport(const std::string& value) {
  std::string upper = value;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // A leading "0x" is rewritten as "&H", so "0x3F8" and "&H3F8" read alike; an "&H" later in the
  // text also counts.
  if (upper.compare(0, 2, "0X") == 0) upper.replace(0, 2, "&H");
  const size_t h = upper.find("&H");
  if (h != std::string::npos) {
    // The hexadecimal literal, with blanks around it allowed; more than eight
    // digits can be wider than the field.
    return static_cast<std::int32_t>(
        std::clamp(val(upper.substr(h)), -2147483648.0, 2147483647.0));
  }
  // Decimal text is clamped and then rounded half to even, so "2.5" gives 2 and "3.5" gives 4;
  // hexadecimal text is not rounded.
  const double v = std::clamp(val(upper), -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(roundhalfeven(v));
}

std::int16_t int16Setting(const std::string& value) {
  // Clamped before rounding, so "40000" gives 32767 and "-1.5" gives -2.
  return static_cast<std::int16_t>(roundhalfeven(std::clamp(val(value), -32768.0, 32767.0)));
}

namespace {

// Fills the settings through `read` (key, quiet -> value text); `problem`
// reports a value out of range.
void fillScanSettings(const std::function<std::string(const char*, bool)>& read,
                      const std::function<void(const char*)>& problem, ScanSettings& s) {
  auto number = [&](const char* key) { return static_cast<float>(val(read(key, false))); };
  s.m1Scale = number("M1 Scale");
  s.m2Scale = number("M2 Scale");
  s.m3Scale = number("M3 Scale");
  s.m4Scale = number("M4 Scale");
  s.rapidSpeed = number("Rapid speed");
  s.scanSpeedMax = number("Scan speed(max)");
  s.scanHzMax = number("Scan hz(max)");
  s.powerLevel = number("Power Level");
  s.rapidAccel = number("Rapid accel");
  s.scanAccel = number("scan accel");
  s.jogSpeed = number("Jog speed");
  s.xSize = number("X Size");
  s.ySize = number("Y Size");
  s.xResolution = number("X Resolution");
  s.yResolution = number("Y Resolution");
  s.homeSpeed = number("home speed");
  s.homeAccel = number("home accel");
  s.m1HomeBackoff = number("M1 Home Backoff");
  s.m2HomeBackoff = number("M2 Home Backoff");
  s.m3HomeBackoff = number("M3 Home Backoff");
  s.m4HomeBackoff = number("M4 Home Backoff");

  // The backlash lines are read quietly, unlike the numbers above.
  s.m1BacklashComp = int16Setting(read("M1 Backlash Comp", true));
  s.m2BacklashComp = int16Setting(read("M2 Backlash Comp", true));
  // Always -1 here, whatever the file holds.
  s.axisLayout = -1;

  const std::int16_t lens = int16Setting(read("Lens Number", false));
  if (lens < 0 || lens > 255) {
    // The probe takes the lens index as a byte.
    problem("Lens Number");
  }
  // An out-of-range lens is reported and then clamped, so 300 becomes 255 and -3 becomes 0.
  s.lensNumber = std::clamp<std::int16_t>(lens, 0, 255);

  s.scanport = parseScanport(read("scanport", false));

  const std::string both = read("Scan in both directions", true);
  // Only an empty text or " False" with its leading blank turns this off; "False" without the
  // blank counts as on.
  s.bothDirections = !(both.empty() || both == " False");

  // Unknown texts give motors 1 and 0.
  s.scanaxis1 = scanAxisMotor(read("Scan Axis 1", false), 1);
  s.scanaxis2 = scanAxisMotor(read("Scan Axis 2", false), 0);
}

}  // namespace

std::string loadscansettings(const std::filesystem::path& appFolder, Operator& op,
                             ScanSettings& s) {
  const std::string path = scanCfgPath(appFolder);
  const SettingsFile file(path, &op);
  fillScanSettings([&](const char* key, bool quiet) { return file.readsetting(key, quiet); },
                   [&](const char* key) { reportConfigProblem(&op, path, key); }, s);
  return mainCaption(s.scanport);
}

ScanSettings defaultScanSettings() {
  const std::string text = defaultScanCfg("1");
  ScanSettings s;
  fillScanSettings(
      [&](const char* key, bool) {
        std::string value;
        // The quiet flag and problems are ignored here; a key that is not found leaves the value
        // empty.
        findsetting(text, key, value);
        return value;
      },
      [](const char*) {}, s);
  return s;
}

}  // namespace qv

/*
 * Reads scan.cfg and control.cfg at start-up, first recreating either file that is missing. The
 * motor scales and gains go into the axis table and the rest into ControlSettings. A controller
 * address or latency out of range is reported to the operator, and the option lines are read
 * quietly.
 */
#include "config/ControlSettings.h"

#include <cctype>

#include "config/DefaultFiles.h"
#include "config/SettingsFile.h"
#include "platform/Operator.h"
#include "servo/AxisTable.h"
#include "text/Blanks.h"
#include "text/NumberText.h"

namespace qv {


void loadcontrolsettings(const std::filesystem::path& appFolder, Operator& op, AxisTable& axes,
                         ControlSettings& control) {
  std::error_code ec;
  // Existence is checked under any letter case, so a file named in another case is not recreated.
  if (!std::filesystem::exists(findFileAnyCase(appFolder, kScanCfg), ec))
    makescancfg(appFolder, op);
  const std::string scan = scanCfgPath(appFolder);
  const SettingsFile scanFile(scan, &op);
  const char* scaleKeys[] = {"M1 Scale", "M2 Scale", "M3 Scale", "M4 Scale"};
  for (int n = 0; n < kAxisCount; ++n)
    setscale(axes, n, val(scanFile.readsetting(scaleKeys[n], false)));

  const double address = val("&h" + scanFile.readsetting("Controller Address", false));
  if (address >= -32768 && address <= 32767) {
    control.controllerAddress = static_cast<std::int16_t>(address);
  } else {
    // Five or more hexadecimal digits cannot address the card. Any non-zero
    // address keeps the card closed, which is the safe outcome.
    reportConfigProblem(&op, scan, "Controller Address");
    control.controllerAddress = -1;
  }

  const std::string controlPath = controlCfgPath(appFolder);
  if (!std::filesystem::exists(findFileAnyCase(appFolder, kControlCfg), ec))
    makecontrolcfg(appFolder, op);
  const SettingsFile controlFile(controlPath, &op);

  control.jogDefaultStepSize =
      static_cast<float>(val(controlFile.readsetting("JOG DEFAULT STEP SIZE", false)));
  std::string continuous = controlFile.readsetting("JOG CONTINUOUS DEFAULT", false);
  // Any y or Y anywhere in the text turns continuous jogging on, so "Y" and "yes" both do.
  control.jogContinuousDefault = continuous.find_first_of("yY") != std::string::npos;
  control.maxSpeed = val(controlFile.readsetting("MAX SPEED", false));
  control.minSpeed = val(controlFile.readsetting("MIN SPEED", false));
  // A zero, negative or NaN step size fails this test and falls back to 0.1.
  if (!(control.jogDefaultStepSize > 0)) control.jogDefaultStepSize = 0.1f;

  ScanOptions& options = control.scanOptions;
  options.truePositions = switchedOn(controlFile.readsetting(kTruePositionsKey, true));
  options.serpentine = switchedOn(controlFile.readsetting(kSerpentineKey, true));
  const double latency = val(controlFile.readsetting(kLatencyKey, true));
  // An out-of-range latency is reported, and latencyMs keeps the value it already held.
  if (latencyInRange(latency))
    options.latencyMs = latency;
  else
    reportConfigProblem(&op, controlPath, kLatencyKey);
  control.resumableNewScan = switchedOn(controlFile.readsetting(kResumableNewScanKey, true));

  const char* gainKeys[] = {"M0 GAINS", "M1 GAINS", "M2 GAINS", "M3 GAINS"};
  for (int n = 0; n < kAxisCount; ++n) axes.gains[n] = controlFile.readsetting(gainKeys[n], false);
}

bool switchedOn(const std::string& text) {
  std::string t;
  // Trims blanks and lowercases first, so " On " counts as on; anything else, an empty text
  // included, is off.
  for (char c : trimBlanks(text)) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "yes" || t == "true" || t == "on" || t == "1";
}

}  // namespace qv

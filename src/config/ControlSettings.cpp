#include "config/ControlSettings.h"

#include <cctype>

#include "config/DefaultFiles.h"
#include "config/SettingsFile.h"
#include "platform/Operator.h"
#include "servo/AxisTable.h"
#include "text/Blanks.h"
#include "text/NumberText.h"

namespace qv {

void applyMotorScales(const std::filesystem::path& appFolder, Operator& op, AxisTable& axes) {
  const std::string scan = scanCfgPath(appFolder);
  const char* keys[] = {"M1 Scale", "M2 Scale", "M3 Scale", "M4 Scale"};
  for (int n = 0; n < kAxisCount; ++n) setscale(axes, n, val(readsetting(scan, keys[n], false, &op)));
}

void loadcontrolsettings(const std::filesystem::path& appFolder, Operator& op, AxisTable& axes,
                         ControlSettings& control) {
  std::error_code ec;
  if (!std::filesystem::exists(findFileAnyCase(appFolder, kScanCfg), ec))
    makescancfg(appFolder, op);
  applyMotorScales(appFolder, op, axes);

  const std::string scan = scanCfgPath(appFolder);
  const double address = val("&h" + readsetting(scan, "Controller Address", false, &op));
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

  control.jogDefaultStepSize =
      static_cast<float>(val(readsetting(controlPath, "JOG DEFAULT STEP SIZE", false, &op)));
  std::string continuous = readsetting(controlPath, "JOG CONTINUOUS DEFAULT", false, &op);
  control.jogContinuousDefault = continuous.find_first_of("yY") != std::string::npos;
  control.maxSpeed = val(readsetting(controlPath, "MAX SPEED", false, &op));
  control.minSpeed = val(readsetting(controlPath, "MIN SPEED", false, &op));
  if (!(control.jogDefaultStepSize > 0)) control.jogDefaultStepSize = 0.1f;

  ScanOptions& options = control.scanOptions;
  options.truePositions = switchedOn(readsetting(controlPath, kTruePositionsKey, true, &op));
  options.serpentine = switchedOn(readsetting(controlPath, kSerpentineKey, true, &op));
  const double latency = val(readsetting(controlPath, kLatencyKey, true, &op));
  if (latencyInRange(latency))
    options.latencyMs = latency;
  else
    reportConfigProblem(&op, controlPath, kLatencyKey);
  control.resumableNewScan =
      switchedOn(readsetting(controlPath, kResumableNewScanKey, true, &op));

  const char* gainKeys[] = {"M0 GAINS", "M1 GAINS", "M2 GAINS", "M3 GAINS"};
  for (int n = 0; n < kAxisCount; ++n) axes.gains[n] = readsetting(controlPath, gainKeys[n], false, &op);
}

bool switchedOn(const std::string& text) {
  std::string t;
  for (char c : trimBlanks(text)) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "yes" || t == "true" || t == "on" || t == "1";
}

}  // namespace qv

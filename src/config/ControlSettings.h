#pragma once

#include <cstdint>
#include <filesystem>

#include "config/ScanOptions.h"

namespace qv {

class Operator;
struct AxisTable;

struct ControlSettings {
  std::int16_t controllerAddress = 0;  // 0: open the card by plug-and-play
  float jogDefaultStepSize = 0.1f;
  bool jogContinuousDefault = false;
  double maxSpeed = 0;
  double minSpeed = 0;
  // Read quietly: files without these lines scan as they always have.
  ScanOptions scanOptions;
};

// The start-up's first reading: recreates missing files, applies the motor
// scales to the axis table, reads the controller address, control.cfg and the
// gains texts.
void loadcontrolsettings(const std::filesystem::path& appFolder, Operator& op, AxisTable& axes,
                         ControlSettings& control);

}  // namespace qv

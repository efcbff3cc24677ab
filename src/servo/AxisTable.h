#pragma once

#include <array>
#include <string>

namespace qv {

inline constexpr int kAxisCount = 4;

// Per-motor values, indexed by machine axis 0 to 3. An axis whose scale is 0
// is absent and every servo operation skips it.
struct AxisTable {
  std::array<double, kAxisCount> scale{};
  std::array<double, kAxisCount> velfactor{};
  std::array<double, kAxisCount> accfactor{};
  std::array<std::string, kAxisCount> gains{};
  std::array<double, kAxisCount> homepos{};
  std::array<bool, kAxisCount> homed{};
  std::array<double, kAxisCount> zeropos{};
  std::array<bool, kAxisCount> zeroed{};
  std::array<double, kAxisCount> workpos{};
  // Letters of axes 0 to 2 as the operator sees them.
  std::array<std::string, 3> axisnames{"Y", "X", "Z"};

  bool present(int n) const { return n >= 0 && n < kAxisCount && scale[n] != 0.0; }
};

// The chip closes its loop every 0.000341 s and holds velocity in counts per
// sample and acceleration in counts per sample squared, both times 65536.
inline constexpr double kVelocityUnit = 22.347776;
inline constexpr double kAccelerationUnit = 0.007620591616;

// Stores the scale of axis n and derives its velocity and acceleration factors.
inline void setscale(AxisTable& axes, int n, double s) {
  axes.scale[n] = s;
  axes.velfactor[n] = s * kVelocityUnit;
  axes.accfactor[n] = s * kAccelerationUnit;
}

}  // namespace qv

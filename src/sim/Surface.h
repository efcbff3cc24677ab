#pragma once

#include <vector>

#include "sim/MachineSettings.h"

namespace qv::sim {

// The workpiece under the probe, in world inches: the demonstration relief (a
// raised plaque with a bevel, engraved letters, a shallow dome and a hole), a
// grey-scale height image, or a flat table. Outside its rectangle the table
// lies at the `low` height.
class Surface {
 public:
  // Throws std::runtime_error with a readable text when the image cannot be read.
  explicit Surface(const SurfaceSettings& settings);

  double height(double x, double y) const;
  // No surface to reflect the laser (the probe gets no return).
  bool hole(double x, double y) const;

  // Heights of the demonstration relief above the table (inches).
  static constexpr double kPlaque = 0.04;
  static constexpr double kGroove = 0.012;
  static constexpr double kDome = 0.015;
  static constexpr double kHoleDepth = 0.5;

 private:
  double demo(double u, double v) const;
  double image(double u, double v) const;
  bool inHole(double u, double v) const;

  SurfaceSettings settings_;
  int columns_ = 0, rows_ = 0;
  std::vector<float> grey_;  // 0..1, row 0 at the top (far side in Y)
};

}  // namespace qv::sim

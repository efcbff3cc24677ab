#pragma once

#include <array>
#include <string>

#include "servo/AxisTable.h"

namespace qv {

class Session;
struct ProbeReadout;

// The corner of a command-line scan is its work zero: X, Y and Z are zeroed
// where the machine stands and the probe's reading there becomes the Z
// reference, as the jog dialog's Zero ALL makes them. With the machine homed
// first, Zero ALL also writes that zero into recovery.dat, from which a
// later run finds the same corner again to resume the scan.
//
// Each step that fails has told the operator why and returns false.
class ScanZero {
 public:
  explicit ScanZero(Session& session);

  // Zero ALL where the machine stands; refused when the probe gives no
  // valid reading to take as the Z reference.
  bool zeroHere();
  // Homes the axes as Home ALL does, goes back to where the machine stood
  // (its positions read before homing, in the same encoder frame) and makes
  // Zero ALL there; refused when recovery.dat then does not hold that zero.
  bool homeAndZeroHere();
  // Homes the axes as Home ALL does, makes each present axis's zero its new
  // home position plus recovery.dat's offset, moves there (the corner, Z at
  // its zero: where the scan took its Z reference) and takes the probe's
  // reading there as the Z reference again.
  bool restore(const std::array<float, kAxisCount>& offsets);

 private:
  // True when the drives are enabled; otherwise the operator is told that
  // nothing was homed, with `outcome` ending the sentence.
  bool drivesOn(const char* outcome);
  // Home ALL with scan.cfg's home speed, acceleration and back-offs.
  bool homeall();
  // X and Y travel at the height homing left Z at, clear of the work; then
  // Z comes down. True when both moves ended without a fault and each axis
  // arrived; a miss names `goal`.
  bool moveTo(const std::array<double, 3>& position, const std::string& goal);
  ProbeReadout reading();

  Session& s_;
};

}  // namespace qv

#pragma once

#include <string>

namespace qv {

class Homing;
struct ZeroReference;

// The Zero menu of the jog dialog: the present position becomes the work zero
// of one axis or of X, Y and Z together; zeroing Z also takes the probe
// readout's text as the reference of every scan height. Axis A is never zeroed.
class ZeroCommands {
 public:
  ZeroCommands(Homing& homing, ZeroReference& zero);

  void zerox();
  void zeroy();
  void zeroz(const std::string& readoutText);
  void zeroall(const std::string& readoutText);

 private:
  void takeReference(const std::string& readoutText);
  // With every present axis homed and zeroed, the offsets survive a crash.
  void afterZero();

  Homing& homing_;
  ZeroReference& zero_;
};

}  // namespace qv

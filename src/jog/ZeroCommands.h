#pragma once

namespace qv {

class Homing;
struct ProbeReadout;
struct ZeroReference;

// The Zero menu of the jog dialog: the present position becomes the work zero
// of one axis or of X, Y and Z together; zeroing Z also takes the number the
// probe readout shows as the reference of every scan height. Axis A is never
// zeroed. Without a valid reading the axes are zeroed but no reference is
// taken: a scan measured from a status code would be meaningless.
class ZeroCommands {
 public:
  ZeroCommands(Homing& homing, ZeroReference& zero);

  void zerox();
  void zeroy();
  void zeroz(const ProbeReadout& readout);
  void zeroall(const ProbeReadout& readout);
  // The readout becomes the Z reference when it is valid (a resumed scan
  // takes it again where its Z was zeroed).
  void takeReference(const ProbeReadout& readout);

 private:
  // With every present axis homed and zeroed, the offsets survive a crash.
  void afterZero();

  Homing& homing_;
  ZeroReference& zero_;
};

}  // namespace qv

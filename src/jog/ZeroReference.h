#pragma once

namespace qv {

// The Z reference every scan height is measured from.
struct ZeroReference {
  // Set by Zero Z and Zero ALL, never cleared: the scan refuses to start until then.
  bool zaxiszeroed = false;
  // The number at the start of the probe readout's text when Z was zeroed:
  // the probe distance in inches when the reading was valid.
  double zeroreading = 0;
};

}  // namespace qv

#pragma once

#include <array>
#include <optional>
#include <string>

#include "jog/ProbeReadout.h"

namespace qv {

struct JogContext;

// What one tick of the probe readout shows.
struct ProbeDisplay {
  ProbeReadout readout;
  // The reading label's text: the readout's, with its unit when it is a distance.
  std::string label;
  // Where the marker stands on the bar: 0 at the top (lens minimum), 1 at the
  // bottom (lens maximum); nothing when it cannot be computed (the marker
  // stays where it was).
  std::optional<double> marker;
  std::string quality;   // "Signal quality: 57%"
  bool warning = false;  // "You must Zero the Z axis", in bold red
};

// The dialog's readouts: the work positions of X, Y, Z and A, and the laser
// probe's distance on a bar spanning the active lens's range, with its signal
// quality and, before a scan, the warning that Z has not been zeroed.
class JogReadouts {
 public:
  // How often the form refreshes the position boxes (Timer1) and the probe
  // readout (Timer2), in milliseconds.
  static constexpr int kPositionTickMs = 100;
  static constexpr int kProbeTickMs = 50;
  static constexpr const char* kZeroWarning = "You must Zero the Z axis";
  // The unit of the positions and of the probe's distance.
  static constexpr const char* kUnit = "in";

  explicit JogReadouts(const JogContext& context);

  // The lens of scan.cfg becomes the probe's active one; its range is the bar's.
  void load(int lensNumber);

  // The work positions of X, Y, Z and A as the boxes show them ("#0.0000").
  std::array<std::string, 4> positionTexts() const;
  // One probe measurement, as the readout shows it.
  ProbeDisplay probeDisplay();
  // The reading the last tick showed: what Zero Z takes as the reference.
  const ProbeReadout& lastReadout() const { return lastReadout_; }
  // The ends of the lens range for the labels above and below the bar: in
  // inches, "0.000", then the lens's own millimetres, "1.575 in (40 mm)".
  std::string lensMinText() const;
  std::string lensMaxText() const;

 private:
  const JogContext& c_;
  ProbeReadout lastReadout_;
};

}  // namespace qv

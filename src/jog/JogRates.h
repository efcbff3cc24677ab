#pragma once

#include <string>

namespace qv {

class JogPanel;
struct JogContext;
struct ScanSettings;

// Units per second from the units per minute the dialog and scan.cfg count
// in: what every move and homing is given.
float perSecond(float perMinute);

// The jog speed and step size: one notch at a time (keys, buttons, held
// buttons repeating), or typed; each kept within its limits. The step-size
// limits count in the scale of axis 0, or of the first present axis when
// axis 0 is absent.
class JogRates {
 public:
  JogRates(const JogContext& context, JogPanel& panel);

  // The configured values, at each opening of the dialog.
  void load(const ScanSettings& settings);

  void faster();
  void slower();
  void larger();
  void smaller();
  // A mouse press on a speed (`speed` true) or step-size button: index 1
  // "+", 0 "-". Left presses change the value once, then, held, again and
  // again after 0.25 s until `adjustRelease` or the dialog closes; others
  // only beep.
  void adjustPress(bool speed, int index, bool leftButton);
  void adjustRelease() { buttonrepeat_ = false; }
  // The input boxes of a double-click on the speed and step-size boxes.
  void askSpeed();
  void askStep();

  // As the boxes show them: "#0.00" and "#0.0000".
  std::string speedText() const;
  std::string stepText() const;
  float currentspeed() const { return currentspeed_; }
  float currentstep() const { return currentstep_; }
  float jogaccel() const { return jogaccel_; }
  // The jog speed in units per second.
  float speedPerSecond() const { return perSecond(currentspeed_); }

 private:
  double stepScale() const;

  const JogContext& c_;
  JogPanel& panel_;
  float currentspeed_ = 0;
  float currentstep_ = 0;
  float jogaccel_ = 0;
  bool buttonrepeat_ = false;
};

}  // namespace qv

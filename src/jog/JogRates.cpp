/*
 * Holds the jog speed (units per minute) and the step size. They are loaded from the settings and
 * adjusted from the function keys, the repeating buttons and typed entries. Speed is clamped to
 * the control's minimum and maximum, and step to counts of the first present axis's scale. Every
 * change calls changed, so the boxes repaint.
 */
#include "jog/JogRates.h"

#include <cmath>

#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/Clock.h"
#include "platform/Operator.h"
#include "platform/PollLoop.h"
#include "jog/JogContext.h"
#include "jog/JogPanel.h"
#include "servo/AxisTable.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr float kSecondsPerMinute = 60.0f;
constexpr double kRepeatFirstPause = 0.25;
constexpr double kRepeatPause = 0.001;
constexpr double kBeepSeconds = 0.3;
constexpr double kBeepGap = 0.01;
// Step-size limits in counts of the scale axis: the buttons, a typed value.
constexpr double kLargestStepCounts = 50000;
constexpr double kLargestTypedStepCounts = 300000;
}  // namespace

// Motion calls take units per second, so 120 units/minute gives 2.
float perSecond(float perMinute) {
  return perMinute / kSecondsPerMinute;
}

JogRates::JogRates(const JogContext& context, JogPanel& panel) : c_(context), panel_(panel) {}

void JogRates::load(const ScanSettings& settings) {
  currentspeed_ = settings.jogSpeed;
  jogaccel_ = settings.rapidAccel;
  currentstep_ = c_.control.jogDefaultStepSize;
}

std::string JogRates::speedText() const {
  return formatNumber(currentspeed_, patterns::kFixed2);
}

std::string JogRates::stepText() const {
  return formatNumber(currentstep_, patterns::kFixed4);
}

double JogRates::stepScale() const {
  // Only the first present axis sets the step limits; with none present it returns 0, which turns
  // the limits off.
  for (int n = 0; n < kAxisCount; ++n)
    if (c_.axes.present(n)) return std::fabs(c_.axes.scale[n]);
  return 0;
}

void JogRates::faster() {
  // Each step is 10 %, for example 100 to 110, capped at maxSpeed; slower takes 10 % off with
  // minSpeed as the floor.
  currentspeed_ *= 1.1f;
  if (currentspeed_ > c_.control.maxSpeed) currentspeed_ = static_cast<float>(c_.control.maxSpeed);
  panel_.changed();
}

void JogRates::slower() {
  currentspeed_ *= 0.9f;
  if (currentspeed_ < c_.control.minSpeed) currentspeed_ = static_cast<float>(c_.control.minSpeed);
  panel_.changed();
}

void JogRates::larger() {
  // Each step is 5 %; with a scale of 10000 counts per unit, the step stops at 50000 / 10000 = 5
  // units.
  currentstep_ *= 1.05f;
  const double k = stepScale();
  if (k > 0 && currentstep_ * k > kLargestStepCounts)
    currentstep_ = static_cast<float>(kLargestStepCounts / k);
  panel_.changed();
}

void JogRates::smaller() {
  currentstep_ *= 0.95f;
  const double k = stepScale();
  // The floor is one count: with a scale of 10000, the smallest step is 0.0001.
  if (k > 0 && currentstep_ * k < 1) currentstep_ = static_cast<float>(1 / k);
  panel_.changed();
}

void JogRates::adjustPress(bool speed, int index, bool leftButton) {
  PollLoop loop(c_.events, c_.clock);
  // A right-button press, or a left press while a repeat already runs, only beeps for 0.3 s. It
  // clears buttonrepeat_, which ends the running repeat loop.
  if (!leftButton || buttonrepeat_) {
    buttonrepeat_ = false;
    loop.until(
        [&] {
          c_.op.beep();
          c_.clock.pause(kBeepGap);
        },
        [&] { return loop.elapsed() >= kBeepSeconds; });
    return;
  }
  buttonrepeat_ = true;
  // The first change waits 0.25 s; after that, changes repeat about every millisecond until
  // buttonrepeat_ is cleared or the dialog closes.
  double pause = kRepeatFirstPause;
  do {
    if (speed)
      index == 1 ? faster() : slower();
    else
      index == 1 ? larger() : smaller();
    // The short pause keeps the wait from spinning a core while nothing happens.
    PollLoop wait(c_.events, c_.clock);
    wait.until([&] { c_.clock.pause(kRepeatPause); },
               [&] { return !buttonrepeat_ || wait.elapsed() >= pause; });
    pause = kRepeatPause;
  } while (buttonrepeat_ && !panel_.closing());
}

void JogRates::askSpeed() {
  const auto answer = c_.op.input("Enter Speed in units/minute", "Enter Speed", speedText());
  if (!answer || answer->empty()) return;
  // The sign is dropped before clamping, so -500 becomes 500, or maxSpeed if that is smaller.
  double s = std::fabs(val(*answer));
  if (s > c_.control.maxSpeed) s = c_.control.maxSpeed;
  if (s < c_.control.minSpeed) s = c_.control.minSpeed;
  currentspeed_ = static_cast<float>(s);
  panel_.changed();
}

void JogRates::askStep() {
  const auto answer =
      c_.op.input("Enter Jogging Step-Size in units", "Enter Jogging Step-Size", stepText());
  // Cancel or an empty answer leaves the step unchanged.
  if (!answer || answer->empty()) return;
  double s = val(*answer);
  const double k = stepScale();
  if (k > 0) {
    // A typed step may go beyond what the buttons reach: up to 300000 counts against their 50000.
    if (s < 1 / k) s = 1 / k;
    if (s * k > kLargestTypedStepCounts) s = kLargestTypedStepCounts / k;
  }
  currentstep_ = static_cast<float>(s);
  panel_.changed();
}

}  // namespace qv

/*
 * Carries out jog and stop presses against the servo layer. press filters the button and the drive
 * state. Then stepPress moves one axis by the shown step and waits, while continuousPress starts a
 * move towards the jog limit and polls the axis status until release, a fault or closing. Both
 * wrap the work in beginPress and endPress, which count the command in JogPanel and set the
 * buttons and status. After halts and faults, followMachine resets workpos from the measured
 * position minus zeropos.
 */
#include "jog/JogMoves.h"

#include <algorithm>

#include "jog/JogContext.h"
#include "jog/JogPanel.h"
#include "jog/JogRates.h"
#include "jog/JogView.h"
#include "platform/Clock.h"
#include "platform/Operator.h"
#include "platform/PollLoop.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"
#include "text/NumberText.h"

namespace qv {

namespace {
// sinceLastJog adds this when the clock difference is negative, that is when the clock passed
// midnight after lastjogtime_.
constexpr double kSecondsPerDay = 86400;
// A step press this soon after the last jog ended is a key repeat left over.
constexpr double kJogGap = 0.01;
constexpr double kHaltSettle = 0.1;
}  // namespace

JogMoves::JogMoves(const JogContext& context, JogPanel& panel, const JogRates& rates)
    : c_(context), panel_(panel), rates_(rates) {}

void JogMoves::load() {
  jogbusy_ = false;
  jogstop_ = false;
  jogmin_.fill(-kJogLimit);
  // Continuous jogs head for minus or plus 9999.99 work units on every axis.
  jogmax_.fill(kJogLimit);
}

void JogMoves::activate() {
  jogbusy_ = false;
  jogstop_ = false;
  // A command still running keeps its own base until it ends.
  if (!panel_.running()) followMachine();
}

// Axis 0 takes indices 0 and 1, axis 1 takes 2 and 3, axis 2 takes 4 and 5, and axis 3 takes 11
// and 12. Stop, the menus and index 10 give -1, so moveButton is false for them.
int JogMoves::axisOf(int index) {
  switch (index) {
    case 0:
    case 1:
      return 0;
    case 2:
    case 3:
      return 1;
    case 4:
    case 5:
      return 2;
    case 11:
    case 12:
      return 3;
    default:
      return -1;
  }
}

// Y is shown reversed: "/\" (Y+) moves axis 0 towards minus.
int JogMoves::signOf(int index) {
  switch (index) {
    case 1:
    case 3:
    case 4:
    case 11:
      return 1;
    case 0:
    case 2:
    case 5:
    case 12:
      return -1;
    default:
      return 0;
  }
}

bool JogMoves::refused() {
  if (c_.servo.state.drivesenabled) return false;
  c_.op.tell(kBlocked);
  return true;
}

void JogMoves::press(int index) {
  if (index < 0 || index >= JogPanel::kButtons || panel_.closing()) return;
  // Any answer from checkenabled ends this press without moving anything; only Yes resets workpos.
  const auto answer = c_.servo.faults.checkenabled();
  if (answer) {
    // Re-initialised: the axes hold where they stand now.
    if (*answer == Answer::Yes) followMachine();
    return;
  }
  // The menu buttons move nothing here. They stamp lastjogtime_, so a step press right after
  // counts as a leftover repeat, and they clear the status.
  if (index == JogPanel::kHome || index == JogPanel::kZero || index == JogPanel::kGoto) {
    lastjogtime_ = c_.clock.secondsSinceMidnight();
    panel_.showStatus("");
    return;
  }
  // Index 10 does nothing. The stop button skips the drive check, so it still halts with the
  // drives off.
  if (!moveButton(index) && index != JogPanel::kStop) return;
  if (moveButton(index) && refused()) return;
  if (panel_.continuous())
    continuousPress(index);
  else
    stepPress(index);
}

void JogMoves::beginPress(int index, int keep) {
  panel_.begin();
  if (moveButton(index)) {
    // keep is -1 for a step press, so only stop stays enabled; a continuous press also keeps its
    // own button enabled.
    panel_.setEnabled(false, JogPanel::kStop, keep);
    panel_.showStatus(kMoving);
  } else {
    panel_.setEnabled(false);
    panel_.showStatus(kHalting);
  }
  panel_.view().focusSink();
}

void JogMoves::endPress() {
  // With nested presses, only the outermost end re-enables the buttons, stamps the time and clears
  // the status.
  if (!panel_.end()) return;
  panel_.setEnabled(true);
  lastjogtime_ = c_.clock.secondsSinceMidnight();
  panel_.showStatus("");
}

void JogMoves::stepPress(int index) {
  // A move press within 0.01 s of the last press ending is dropped as a key repeat; a stop press
  // is never dropped.
  if (moveButton(index) && sinceLastJog() < kJogGap) return;
  beginPress(index, -1);
  const int n = axisOf(index);
  if (!moveButton(index)) {
    halt();
  } else if (c_.axes.present(n)) {
    // The number shown: the step rounded to four decimals.
    c_.axes.workpos[n] += signOf(index) * val(rates_.stepText());
    const bool fault = n == 3 ? moveA() : moveToWorkpos();
    c_.servo.state.abortflag = false;
    if (fault) {
      // After a fault the axis may have stopped short of the added step, so the command is stopped
      // and workpos resynced.
      panel_.stop();
      followMachine();
    }
  }
  endPress();
}

void JogMoves::continuousPress(int index) {
  // Absorbs the repeated key-downs of a held key.
  if (jogbusy_) return;
  jogbusy_ = true;
  beginPress(index, index);
  const int n = axisOf(index);
  if (!moveButton(index))
    halt();
  else if (c_.axes.present(n))
    continuousJog(index);
  endPress();
  jogbusy_ = false;
}

void JogMoves::continuousJog(int index) {
  const int n = axisOf(index);
  auto& a = c_.axes;
  // A continuous jog is a plain move to the far limit, for example workpos[2] = 9999.99 for index
  // 4; release or a fault cuts it short.
  a.workpos[n] = signOf(index) > 0 ? jogmax_[n] : jogmin_[n];
  jogstop_ = false;
  if (n == 3)
    c_.servo.motion.startmove(3, rates_.jogaccel(), rates_.speedPerSecond(),
                              a.workpos[3] + a.zeropos[3]);
  else
    c_.servo.motion.movexyz(rates_.jogaccel(), rates_.speedPerSecond(),
                            a.workpos[0] + a.zeropos[0], a.workpos[1] + a.zeropos[1],
                            a.workpos[2] + a.zeropos[2]);
  c_.servo.state.abortflag = false;
  bool fault = false;
  PollLoop loop(c_.events, c_.clock);
  loop.until(
      [&] {
        // Statuses are read only while no abort is flagged; each faulted axis is reported, and the
        // remaining axes are still read.
        for (int i = 0; i < kAxisCount && !c_.servo.state.abortflag; ++i) {
          if (!a.present(i)) continue;
          const std::uint8_t s = c_.servo.bus.readstatus(i);
          if (s & Motion::kFaultMask) {
            c_.servo.faults.servofault(i, s);
            fault = true;
          }
        }
        if (c_.servo.faults.busfault()) fault = true;
      },
      [&] { return jogstop_ || fault || !jogbusy_ || panel_.closing(); });
  if (fault) panel_.stop();
  // stopall runs on every exit, not just on faults, and followMachine then makes the spot where
  // the axes stopped the new base.
  c_.servo.motion.stopall();
  followMachine();
}

void JogMoves::halt() {
  c_.servo.motion.stopall();
  c_.clock.pause(kHaltSettle);
  followMachine();
  // Whatever command this stop interrupts ends here.
  panel_.stop();
}

void JogMoves::release() {
  jogstop_ = true;
  // During coordinate entry the operator clicks into the position boxes.
  if (!panel_.inEntry()) panel_.view().focusSink();
}

void JogMoves::followMachine() {
  // workpos holds work coordinates, the machine position minus zeropos; every move adds zeropos
  // back.
  for (int n = 0; n < kAxisCount; ++n)
    c_.axes.workpos[n] = c_.servo.motion.getposition(n) - c_.axes.zeropos[n];
}

bool JogMoves::moveToWorkpos() {
  const auto& a = c_.axes;
  return movexyzwait(a.workpos[0] + a.zeropos[0], a.workpos[1] + a.zeropos[1],
                     a.workpos[2] + a.zeropos[2]);
}

bool JogMoves::movexyzwait(double x, double y, double z) {
  // True when the controller call reports failure; only if it succeeded is the arrival of axes 0
  // to 2 checked.
  return c_.servo.motion.movexyzwait(rates_.jogaccel(), rates_.speedPerSecond(), x, y, z) ||
         !arrived(0, 2);
}

bool JogMoves::moveA() {
  // A move refused as too large did not happen: like a fault, the base follows.
  if (!c_.servo.motion.startmove(3, rates_.jogaccel(), rates_.speedPerSecond(),
                                 c_.axes.workpos[3] + c_.axes.zeropos[3]))
    return true;
  // A positive waitmotion result counts as a fault; the arrival check runs only when it returned
  // zero or less.
  return c_.servo.motion.waitmotion(3) > 0 || !arrived(3, 3);
}

bool JogMoves::arrived(int first, int last) {
  return c_.servo.positions.atCommanded(first, last, "its target");
}

double JogMoves::sinceLastJog() {
  // Before any jog has ended, a full day is returned, so no press is dropped as a repeat.
  if (lastjogtime_ < 0) return kSecondsPerDay;
  double d = c_.clock.secondsSinceMidnight() - lastjogtime_;
  if (d < 0) d += kSecondsPerDay;
  return d;
}

}  // namespace qv

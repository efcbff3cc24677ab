#include "jog/JogController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "config/ControlSettings.h"
#include "jog/ZeroCommands.h"
#include "jog/ZeroReference.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Operator.h"
#include "platform/PollLoop.h"
#include "probe/Probe.h"
#include "scan/NewScanFlags.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr double kSecondsPerDay = 86400;
// A step press this soon after the last jog ended is a key repeat left over.
constexpr double kJogGap = 0.01;
constexpr double kHaltSettle = 0.1;
constexpr double kRepeatFirstPause = 0.25;
constexpr double kRepeatPause = 0.001;
constexpr double kBeepSeconds = 0.3;
constexpr double kBeepGap = 0.01;
// The frame caption of coordinate entry blinks: white for half the period.
constexpr double kBlinkPeriod = 0.8;
constexpr double kEntryPass = 0.005;
// Step-size limits in counts of the scale axis: the buttons, a typed value.
constexpr double kLargestStepCounts = 50000;
constexpr double kLargestTypedStepCounts = 300000;
constexpr int kHighestPower = 63;
constexpr float kMmPerInch = 25.4f;
}  // namespace

JogController::JogController(const JogContext& context, JogView& view)
    : c_(context), view_(view), settings_(context.settings) {}

JogController::~JogController() {
  c_.servo.faults.setjogcloser({});
}

void JogController::load() {
  c_.op.busyPointer(true);
  // Opening the dialog is the operator acting: a key asks again to enable.
  c_.servo.faults.askagain();
  // The scan.cfg of this moment, not the one read at start-up.
  loadscansettings(c_.appFolder, c_.op, settings_);

  LensRecord lens{};
  if (c_.probe.probeok) {
    const auto n = static_cast<std::uint8_t>(settings_.lensNumber);
    c_.probe.FifoGetLens(n, lens);
    c_.probe.FifoSetActiveLensIndex(n);
  }
  // Whatever FifoGetLens gave: without a probe the record is empty.
  c_.probe.lensmin = lens.minDistance();
  c_.probe.lensmax = lens.maxDistance();

  const std::string power = shortestNumber(settings_.powerLevel);
  const auto dot = power.find('.');
  coarse_ = power.substr(0, dot);
  fine_ = dot == std::string::npos ? "0" : power.substr(dot + 1);
  if (c_.newscan.finepowerlevel != 0) fine_ = std::to_string(c_.newscan.finepowerlevel);

  setEnabled(false);
  exitEnabled_ = false;
  homespeed_ = settings_.homeSpeed;
  homeaccel_ = settings_.homeAccel;
  homebackoff_ = {settings_.m1HomeBackoff, settings_.m2HomeBackoff, settings_.m3HomeBackoff};
  for (int n = 0; n < kAxisCount; ++n) setscale(c_.axes, n, settings_.motorScale(n));
  c_.axes.axisnames = {"Y", "X", "Z"};
  currentspeed_ = settings_.jogSpeed;
  jogaccel_ = settings_.rapidAccel;
  currentstep_ = c_.control.jogDefaultStepSize;

  setEnabled(true);
  exitEnabled_ = true;
  continuous_ = c_.control.jogContinuousDefault;
  c_.servo.state.abortflag = false;
  jogbusy_ = false;
  jogstop_ = false;
  jogmin_.fill(-kJogLimit);
  jogmax_.fill(kJogLimit);
  c_.servo.faults.setjogcloser([this] { abortClose(); });
  changed();
}

void JogController::activate() {
  c_.op.busyPointer(false);
  jogbusy_ = false;
  jogstop_ = false;
  // A command still running keeps its own base until it ends.
  if (running_ == 0) followMachine();
  changed();
  view_.focusSink();
}

void JogController::deactivate() {
  // A release that arrives in another window must not leave an axis running.
  jogstop_ = true;
  buttonrepeat_ = false;
}

void JogController::unload() {
  followMachine();
  c_.servo.faults.setjogcloser({});
}

// ---- jogging ----

int JogController::axisOf(int index) {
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
int JogController::signOf(int index) {
  switch (index) {
    case 1:
    case 3:
    case 4:
    case 11:
      return 1;
    default:
      return -1;
  }
}

bool JogController::moveButton(int index) const {
  return axisOf(index) >= 0;
}

void JogController::press(int index) {
  if (index < 0 || index >= kButtons || closing_) return;
  const auto answer = c_.servo.faults.checkenabled();
  if (answer) {
    // Re-initialised: the axes hold where they stand now.
    if (*answer == Answer::Yes) followMachine();
    return;
  }
  if (index == kHome || index == kZero || index == kGoto) {
    lastjogtime_ = c_.clock.secondsSinceMidnight();
    showStatus("");
    return;
  }
  if (!moveButton(index) && index != kStop) return;
  if (moveButton(index) && !c_.servo.state.drivesenabled) {
    c_.op.tell(kBlocked);
    return;
  }
  if (continuous_)
    continuousPress(index);
  else
    stepPress(index);
}

void JogController::stepPress(int index) {
  const bool move = moveButton(index);
  if (move && sinceLastJog() < kJogGap) return;
  if (running_++ == 0) stopped_ = false;
  if (move) {
    setEnabled(false, kStop);
    showStatus(kMoving);
  } else {
    setEnabled(false);
    showStatus(kHalting);
  }
  view_.focusSink();
  const int n = axisOf(index);
  if (move && c_.axes.present(n)) {
    // The number shown: the step rounded to four decimals.
    c_.axes.workpos[n] += signOf(index) * val(stepText());
    const bool fault = n == 3 ? moveA() : moveToWorkpos();
    c_.servo.state.abortflag = false;
    if (fault) {
      stopped_ = true;
      followMachine();
    }
  } else if (!move) {
    halt();
  }
  if (--running_ == 0) {
    setEnabled(true);
    lastjogtime_ = c_.clock.secondsSinceMidnight();
    showStatus("");
  }
}

void JogController::continuousPress(int index) {
  // Absorbs the repeated key-downs of a held key.
  if (jogbusy_) return;
  jogbusy_ = true;
  if (running_++ == 0) stopped_ = false;
  const bool move = moveButton(index);
  if (move) {
    setEnabled(false, kStop, index);
    showStatus(kMoving);
  } else {
    setEnabled(false);
    showStatus(kHalting);
  }
  view_.focusSink();
  const int n = axisOf(index);
  if (move && c_.axes.present(n)) {
    c_.axes.workpos[n] = signOf(index) > 0 ? jogmax_[n] : jogmin_[n];
    jogstop_ = false;
    const double v = currentspeed_ / 60.0f;
    if (n == 3)
      c_.servo.motion.startmove(3, jogaccel_, v, c_.axes.workpos[3] + c_.axes.zeropos[3]);
    else
      c_.servo.motion.movexyz(jogaccel_, v, c_.axes.workpos[0] + c_.axes.zeropos[0],
                              c_.axes.workpos[1] + c_.axes.zeropos[1],
                              c_.axes.workpos[2] + c_.axes.zeropos[2]);
    c_.servo.state.abortflag = false;
    bool fault = false;
    PollLoop loop(c_.events, c_.clock);
    loop.until(
        [&] {
          for (int i = 0; i < kAxisCount && !c_.servo.state.abortflag; ++i) {
            if (!c_.axes.present(i)) continue;
            const std::uint8_t s = c_.servo.bus.readstatus(i);
            if (s & Motion::kFaultMask) {
              c_.servo.faults.servofault(i, s);
              fault = true;
            }
          }
          if (c_.servo.faults.busfault()) fault = true;
        },
        [&] { return jogstop_ || fault || !jogbusy_ || closing_; });
    if (fault) stopped_ = true;
    c_.servo.motion.stopall();
    followMachine();
  } else if (!move) {
    halt();
  }
  if (--running_ == 0) {
    setEnabled(true);
    lastjogtime_ = c_.clock.secondsSinceMidnight();
    showStatus("");
  }
  jogbusy_ = false;
}

void JogController::halt() {
  c_.servo.motion.stopall();
  c_.clock.pause(kHaltSettle);
  followMachine();
  // Whatever command this stop interrupts ends here.
  stopped_ = true;
}

void JogController::release() {
  jogstop_ = true;
  // During coordinate entry the operator clicks into the position boxes.
  if (!entry_) view_.focusSink();
}

void JogController::followMachine() {
  for (int n = 0; n < kAxisCount; ++n)
    c_.axes.workpos[n] = c_.servo.motion.getposition(n) - c_.axes.zeropos[n];
}

bool JogController::moveToWorkpos() {
  const auto& a = c_.axes;
  return movexyzwait(a.workpos[0] + a.zeropos[0], a.workpos[1] + a.zeropos[1],
                     a.workpos[2] + a.zeropos[2]);
}

bool JogController::movexyzwait(double x, double y, double z) {
  return c_.servo.motion.movexyzwait(jogaccel_, currentspeed_ / 60.0f, x, y, z) || !arrived(0, 2);
}

bool JogController::moveA() {
  // A move refused as too large did not happen: like a fault, the base follows.
  if (!c_.servo.motion.startmove(3, jogaccel_, currentspeed_ / 60.0f,
                                 c_.axes.workpos[3] + c_.axes.zeropos[3]))
    return true;
  return c_.servo.motion.waitmotion(3) > 0 || !arrived(3, 3);
}

bool JogController::arrived(int first, int last) {
  return c_.servo.positions.atCommanded(first, last, "its target");
}

double JogController::sinceLastJog() {
  if (lastjogtime_ < 0) return kSecondsPerDay;
  double d = c_.clock.secondsSinceMidnight() - lastjogtime_;
  if (d < 0) d += kSecondsPerDay;
  return d;
}

// ---- speed and step size ----

std::string JogController::speedText() const {
  return formatNumber(currentspeed_, patterns::kFixed2);
}

std::string JogController::stepText() const {
  return formatNumber(currentstep_, patterns::kFixed4);
}

double JogController::stepScale() const {
  for (int n = 0; n < kAxisCount; ++n)
    if (c_.axes.present(n)) return std::fabs(c_.axes.scale[n]);
  return 0;
}

void JogController::faster() {
  currentspeed_ *= 1.1f;
  if (currentspeed_ > c_.control.maxSpeed) currentspeed_ = static_cast<float>(c_.control.maxSpeed);
  changed();
}

void JogController::slower() {
  currentspeed_ *= 0.9f;
  if (currentspeed_ < c_.control.minSpeed) currentspeed_ = static_cast<float>(c_.control.minSpeed);
  changed();
}

void JogController::larger() {
  currentstep_ *= 1.05f;
  const double k = stepScale();
  if (k > 0 && currentstep_ * k > kLargestStepCounts)
    currentstep_ = static_cast<float>(kLargestStepCounts / k);
  changed();
}

void JogController::smaller() {
  currentstep_ *= 0.95f;
  const double k = stepScale();
  if (k > 0 && currentstep_ * k < 1) currentstep_ = static_cast<float>(1 / k);
  changed();
}

void JogController::adjustPress(bool speed, int index, bool leftButton) {
  if (!leftButton || buttonrepeat_) {
    buttonrepeat_ = false;
    PollLoop loop(c_.events, c_.clock);
    loop.until(
        [&] {
          c_.op.beep();
          c_.clock.pause(kBeepGap);
        },
        [&] { return loop.elapsed() >= kBeepSeconds; });
    return;
  }
  buttonrepeat_ = true;
  double pause = kRepeatFirstPause;
  do {
    if (speed)
      index == 1 ? faster() : slower();
    else
      index == 1 ? larger() : smaller();
    waitEvents(pause, [this] { return !buttonrepeat_; });
    pause = kRepeatPause;
  } while (buttonrepeat_ && !closing_);
}

void JogController::adjustRelease() {
  buttonrepeat_ = false;
  view_.focusSink();
}

void JogController::waitEvents(double seconds, const std::function<bool()>& stop) {
  PollLoop loop(c_.events, c_.clock);
  // The short pause keeps the wait from spinning a core while nothing happens.
  loop.until([&] { c_.clock.pause(kRepeatPause); },
             [&] { return stop() || loop.elapsed() >= seconds; });
}

void JogController::askSpeed() {
  const auto answer = c_.op.input("Enter Speed in units/minute", "Enter Speed", speedText());
  if (!answer || answer->empty()) return;
  double s = std::fabs(val(*answer));
  if (s > c_.control.maxSpeed) s = c_.control.maxSpeed;
  if (s < c_.control.minSpeed) s = c_.control.minSpeed;
  currentspeed_ = static_cast<float>(s);
  changed();
}

void JogController::askStep() {
  const auto answer =
      c_.op.input("Enter Jogging Step-Size in units", "Enter Jogging Step-Size", stepText());
  if (!answer || answer->empty()) return;
  double s = val(*answer);
  const double k = stepScale();
  if (k > 0) {
    if (s < 1 / k) s = 1 / k;
    if (s * k > kLargestTypedStepCounts) s = kLargestTypedStepCounts / k;
  }
  currentstep_ = static_cast<float>(s);
  changed();
}

// ---- keyboard ----

bool JogController::keyDown(JogKey key) {
  if (entry_) return false;
  const auto pressKey = [this](int index) {
    if (enabled_[index]) press(index);
  };
  switch (key) {
    case JogKey::Escape:
      pressKey(kStop);
      break;
    case JogKey::Left:
      pressKey(2);
      break;
    case JogKey::Up:
      pressKey(0);
      break;
    case JogKey::Right:
      pressKey(3);
      break;
    case JogKey::Down:
      pressKey(1);
      break;
    case JogKey::Plus:
      pressKey(4);
      break;
    case JogKey::Minus:
      pressKey(5);
      break;
    case JogKey::F1:
      larger();
      break;
    case JogKey::F2:
      smaller();
      break;
    case JogKey::F3:
      faster();
      break;
    case JogKey::F4:
      slower();
      break;
    case JogKey::F9:
      setContinuous(!continuous_);
      break;
    case JogKey::F10:
      if (exitEnabled_) exitjog();
      break;
    case JogKey::Other:
      return false;
  }
  return true;
}

bool JogController::keyPress(char c) {
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (entry_) {
    if (k == 'G') {
      click(kGoto);
      return true;
    }
    if (k == 'C') {
      exitjog();
      return true;
    }
    return false;
  }
  if (k != 'H' && k != 'Z' && k != 'G' && k != 'C') return false;
  // Like the arrows, the letters wait until the running jog or command ends.
  if (running_ > 0 || closing_) return true;
  if (k == 'H')
    click(kHome);
  else if (k == 'Z')
    click(kZero);
  else if (k == 'G')
    click(kGoto);
  else
    setContinuous(!continuous_);
  return true;
}

void JogController::keyUp(bool autoRepeat) {
  if (entry_ || autoRepeat) return;
  release();
}

bool JogController::setContinuous(bool on) {
  if (running_ > 0) {
    changed();  // the option buttons show the mode that stays
    return false;
  }
  continuous_ = on;
  changed();
  return true;
}

// ---- Home, Zero, Goto ----

void JogController::click(int index) {
  if (index == kGoto && entry_) {
    // GO only with three complete numbers; anything else could send an axis
    // to a place nobody typed.
    for (int b = 0; b < 3; ++b) {
      if (!completeNumber(view_.positionText(b))) {
        c_.op.beep();
        return;
      }
    }
    gotostate_ = 1;
    showStatus("");
    return;
  }
  if (index < kHome || index > kGoto || running_ > 0 || closing_) return;
  ++running_;
  stopped_ = false;
  setEnabled(false, kStop);
  const JogMenu menu = index == kHome   ? JogMenu::Home
                       : index == kZero ? JogMenu::Zero
                                        : JogMenu::Goto;
  const JogMenuItem item = view_.chooseFromMenu(menu);
  if (!closing_) runMenuItem(item);
  view_.focusSink();
  --running_;
  setEnabled(true);
  showStatus("");
}

void JogController::runMenuItem(JogMenuItem item) {
  switch (item) {
    case JogMenuItem::HomeX:
      home(1);
      break;
    case JogMenuItem::HomeY:
      home(0);
      break;
    case JogMenuItem::HomeZ:
      home(2);
      break;
    case JogMenuItem::HomeAll:
      homeall();
      break;
    case JogMenuItem::ZeroX:
    case JogMenuItem::ZeroY:
    case JogMenuItem::ZeroZ:
    case JogMenuItem::ZeroAll:
      zero(item);
      break;
    case JogMenuItem::GotoZero:
      gotozero();
      break;
    case JogMenuItem::GotoPosition:
      enterPosition();
      break;
    case JogMenuItem::None:
      break;
  }
}

void JogController::home(int n) {
  if (!c_.servo.state.drivesenabled) {
    c_.op.tell(kBlocked);
    return;
  }
  c_.servo.homing.homeaxis(n, homeaccel_, homespeed_ / 60.0f, homebackoff_[n]);
  followMachine();
}

void JogController::homeall() {
  if (!c_.servo.state.drivesenabled) {
    c_.op.tell(kBlocked);
    return;
  }
  c_.servo.homing.homeall(homeaccel_, homespeed_ / 60.0f, homebackoff_, [&] {
    followMachine();
    return !stopped_ && !closing_;
  });
}

void JogController::zero(JogMenuItem item) {
  ZeroCommands zero(c_.servo.homing, c_.zero);
  const bool z = item == JogMenuItem::ZeroZ || item == JogMenuItem::ZeroAll;
  if (item == JogMenuItem::ZeroX) zero.zerox();
  if (item == JogMenuItem::ZeroY) zero.zeroy();
  if (item == JogMenuItem::ZeroZ) {
    zero.zeroz(lastReadout_);
    statusBold_ = false;
    showStatus("");
  }
  if (item == JogMenuItem::ZeroAll) zero.zeroall(lastReadout_);
  if (z && !lastReadout_.valid) c_.op.tell(kNoReference);
  followMachine();
}

void JogController::gotozero() {
  if (!c_.servo.state.drivesenabled) {
    c_.op.tell(kBlocked);
    return;
  }
  auto& a = c_.axes;
  auto& m = c_.servo.motion;
  for (int n = 0; n < 3; ++n) a.workpos[n] = 0;
  // Above work zero Z stays up while X and Y travel; at or below it, Z first.
  bool fault = m.getposition(2) > a.zeropos[2]
                   ? movexyzwait(a.zeropos[0], a.zeropos[1], m.getposition(2))
                   : movexyzwait(m.getposition(0), m.getposition(1), a.zeropos[2]);
  // One command: a stop or a fault in one leg ends the whole sequence.
  for (int leg = 0; leg < 2 && !fault && !stopped_ && !closing_; ++leg)
    fault = movexyzwait(a.zeropos[0], a.zeropos[1], a.zeropos[2]);
  followMachine();
}

void JogController::enterPosition() {
  entry_ = true;
  gotostate_ = 0;
  enabled_[kGoto] = true;
  changed();
  std::array<std::string, 3> saved;
  for (int b = 0; b < 3; ++b) saved[b] = view_.positionText(b);
  PollLoop loop(c_.events, c_.clock);
  loop.until(
      [&] {
        const bool white = std::fmod(loop.elapsed(), kBlinkPeriod) >= kBlinkPeriod / 2;
        if (white != frameWhite_) {
          frameWhite_ = white;
          changed();
        }
        c_.clock.pause(kEntryPass);
      },
      [&] { return gotostate_ > 0 || closing_; });
  frameWhite_ = false;
  const bool go = gotostate_ == 1 && !closing_;
  std::array<double, 3> typed{};
  for (int b = 0; b < 3; ++b) {
    if (go) {
      const std::string text =
          formatNumber(completeNumber(view_.positionText(b)).value_or(0), patterns::kFixed4);
      view_.setPositionText(b, text);
      typed[b] = val(text);
    } else {
      view_.setPositionText(b, saved[b]);
    }
  }
  // The entry ends before the move, so that the stop key and the readout
  // work while the machine travels.
  entry_ = false;
  gotostate_ = 0;
  enabled_[kGoto] = false;
  changed();
  if (!go) return;
  auto& a = c_.axes;
  a.workpos[2] = typed[2];
  a.workpos[1] = typed[0];
  a.workpos[0] = -typed[1];
  if (!c_.servo.state.drivesenabled) {
    c_.op.tell(kBlocked);
  } else {
    moveToWorkpos();
  }
  followMachine();
}

// ---- exits ----

void JogController::exitjog() {
  if (entry_) {
    gotostate_ = 2;
    return;
  }
  if (closing_) return;
  closing_ = true;
  jogstop_ = true;
  buttonrepeat_ = false;
  setEnabled(false);
  exitEnabled_ = false;
  changed();
  // A move still running is brought to rest before its position is written.
  if (running_ > 0)
    c_.servo.motion.stopall();
  else
    c_.servo.motion.stopxyz();
  showStatus("");
  c_.events.runPending();
  writeJogPos();
  setEnabled(true);
  exitEnabled_ = true;
  changed();
  view_.closeDialog();
}

void JogController::cancel() {
  c_.newscan.newscancancel = true;
  exitjog();
  c_.newscan.newscanjog = false;
}

void JogController::abortClose() {
  closedByAbort_ = true;
  closing_ = true;
  jogstop_ = true;
  buttonrepeat_ = false;
  if (entry_) gotostate_ = 2;
  view_.closeDialog();
}

void JogController::writeJogPos() {
  std::string text;
  for (int n = 0; n < 3; ++n)
    text += plainNumber(c_.servo.motion.getposition(n) - c_.axes.zeropos[n]) + "\r\n";
  std::string error;
  // The program's own file: a link planted in its place is replaced, not written through.
  if (!replaceFile(c_.appFolder / "jog.pos", text, error, Links::Replace))
    c_.op.tell("Could not write " + error);
}

// ---- readouts and power ----

std::array<std::string, 4> JogController::positionTexts() {
  auto work = [this](int n) { return c_.servo.motion.getposition(n) - c_.axes.zeropos[n]; };
  return {formatNumber(work(1), patterns::kFixed4), formatNumber(-work(0), patterns::kFixed4),
          formatNumber(work(2), patterns::kFixed4), formatNumber(work(3), patterns::kFixed4)};
}

ProbeDisplay JogController::probeDisplay() {
  MeasurementRecord r{};
  const bool ok = c_.probe.probeok && c_.probe.FifoReadMeasurement(r) != 0;
  const float lo = c_.probe.lensmin;
  const float hi = c_.probe.lensmax;
  ProbeDisplay d;
  d.readout = probeReadout(ok, r, lo, hi);
  const double marker = (d.readout.distance - lo) / static_cast<double>(hi - lo);
  if (std::isfinite(marker)) d.marker = marker;
  d.quality =
      "Signal quality: " + std::to_string(static_cast<int>(std::trunc(r.quality / 1024.0 * 100))) +
      "%";
  d.warning = !c_.zero.zaxiszeroed && c_.newscan.newscanjog;
  lastReadout_ = d.readout;
  return d;
}

std::string JogController::lensMinText() const {
  return formatNumber(c_.probe.lensmin / kMmPerInch, patterns::kFixed3);
}

std::string JogController::lensMaxText() const {
  return formatNumber(c_.probe.lensmax / kMmPerInch, patterns::kFixed3);
}

void JogController::powerButton(int index) {
  double coarse = val(coarse_);
  double fine = val(fine_);
  const bool coarseButton = index == 0 || index == 1;
  if (index == 0 && coarse < kHighestPower) coarse_ = shortestNumber(++coarse);
  if (index == 1 && coarse > 1) coarse_ = shortestNumber(--coarse);
  if (index == 2 && fine < kHighestPower) fine_ = shortestNumber(++fine);
  if (index == 3 && fine > 0) fine_ = shortestNumber(--fine);
  changed();
  const double whole = std::trunc(coarse);
  if (whole < 1 || whole > kHighestPower || !c_.probe.probeok) return;
  if (coarseButton)
    c_.probe.FifoSetPower(2, static_cast<std::int16_t>(coarse));
  else
    c_.probe.FifoSetPower(1, static_cast<std::int16_t>(fine));
  c_.newscan.jogpower = coarse;
  c_.newscan.finepowerlevel = static_cast<int>(fine);
}

// ---- state shown ----

void JogController::setEnabled(bool on, int keep1, int keep2) {
  for (int i = 0; i < kButtons; ++i) enabled_[i] = on || i == keep1 || i == keep2;
  changed();
}

void JogController::showStatus(const std::string& text) {
  status_ = text;
  changed();
}

void JogController::changed() {
  view_.stateChanged();
}

}  // namespace qv

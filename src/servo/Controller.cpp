#include "servo/Controller.h"

#include <array>

#include "platform/Clock.h"
#include "platform/Operator.h"
#include "servo/AxisTable.h"
#include "servo/Faults.h"
#include "servo/Lm628Bus.h"
#include "servo/Motion.h"
#include "servo/ServoState.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr std::uint8_t kEnableLine = 0x04;
constexpr std::uint8_t kResetLine = 0x01;
constexpr std::uint8_t kSetupLine = 0x02;
// A settling loop that has run this many passes (0.1 s each) asks the operator.
constexpr int kSettlePassesPerQuestion = 30;

bool settled(std::uint8_t s) { return s == 0x00 || s == 0x40 || s == 0x80 || s == 0xC0; }
}  // namespace

Controller::Controller(Lm628Bus& bus, AxisTable& axes, ServoState& state, Motion& motion,
                       Faults& faults, Operator& op, Clock& clock)
    : bus_(bus),
      axes_(axes),
      state_(state),
      motion_(motion),
      faults_(faults),
      op_(op),
      clock_(clock) {}

void Controller::initcontroller() {
  // A fresh start on every chip: a stuck bus left from earlier is retried here.
  bus_.clearstuck();
  disableamps();
  bus_.writeoutputs(0);  // leaves outlatch as it is
  clock_.pause(0.1);
  // A chip that stops answering part-way is reported once and ends the set-up.
  const auto failed = [this](bool ok) {
    if (faults_.busfault()) ok = false;
    return !ok;
  };
  for (int n = 0; n < kAxisCount; ++n) {
    if (!axes_.present(n)) continue;
    const bool ok = state_.keepposition && n != 3 ? reinitaxis(n) : initaxis(n);
    if (failed(ok)) return;
    setgains(n, kDefaultKp, kDefaultKi, kDefaultKd, kDefaultIl, axes_.gains[n]);
    setposerror(n, kPositionErrorLimit);
    if (failed(true)) return;
  }
  resetpulse();
  enableamps();
  state_.drivesenabled = true;
}

bool Controller::initaxis(int n) {
  for (;;) {
    bus_.readstatus(n);
    state_.readytimeout = true;
    bus_.writecommand(n, 0x00);  // RESET, after a ready wait of at most 3 s
    state_.readytimeout = false;
    clock_.pause(0.01);
    const std::uint8_t s = bus_.readstatus(n);
    if (s == 0xC4 || s == 0x84) {
      bus_.readstatus(n);
      bus_.maskinterrupts(n);
      bus_.resetinterrupts(n);
      bus_.readstatus(n);
      setposerror(n, kPositionErrorLimit);
      setgains(n, kDefaultKp, kDefaultKi, kDefaultKd, kDefaultIl, "");
      // Switches the servo on, holding position 0.
      motion_.startmove(n, 1000, 1000, 0);
      clock_.pause(0.01);
      return true;
    }
    const Answer a = op_.message({"Error communicating with the servo controller\r\n"
                                  "Make sure the controller power is turned on. ",
                                  Buttons::RetryCancel});
    if (a != Answer::Retry) return false;
  }
}

bool Controller::timeout() {
  bus_.clearstuck();
  op_.tell("Timeout error communicating with the servo controller\r\nTry using another address.");
  return false;
}

bool Controller::reinitaxis(int n) {
  // This first wait allows 3 s, longer than the bound of the other waits.
  if (bus_.stuckaxis() >= 0 || !bus_.waitreadyfor(n, kReinitReadyLimit)) return timeout();
  motoroff(n);
  if (!settle(n)) return false;
  setposerror(n, kPositionErrorLimit);
  setgains(n, kDefaultKp, kDefaultKi, kDefaultKd, kDefaultIl, "");
  const double p = motion_.getactual(n);
  // The commanded position becomes where the axis actually is.
  motion_.startmove(n, 1000, 1000, p);
  clock_.pause(0.04);
  bus_.readstatus(n);
  return true;
}

bool Controller::settle(int n) {
  for (int pass = 1;; ++pass) {
    bus_.readstatus(n);
    bus_.maskinterrupts(n);
    bus_.resetinterrupts(n);
    clock_.pause(0.1);
    const std::uint8_t s = bus_.readstatus(n);
    if (settled(s)) return true;
    if (bus_.stuckaxis() >= 0) return timeout();
    if (pass % kSettlePassesPerQuestion == 0) {
      const Answer a = op_.message(
          {"The servo controller of " + faults_.axislabel(n) + " does not settle: status" +
               plainNumber(s) + ".\r\nRetry to wait again, Cancel to stop.",
           Buttons::RetryCancel});
      if (a != Answer::Retry) return false;
    }
  }
}

void Controller::setgains(int n, double kp, double ki, double kd, double il,
                          const std::string& text) {
  std::array<double, 4> g{kp, ki, kd, il};
  if (!text.empty()) {
    // kp, ki and kd end at a comma each; il is the rest.
    std::size_t from = 0;
    int pieces = 0;
    while (pieces < 4 && from <= text.size()) {
      const std::size_t comma = pieces < 3 ? text.find(',', from) : std::string::npos;
      const std::size_t end = comma == std::string::npos ? text.size() : comma;
      g[pieces++] = val(std::string_view(text).substr(from, end - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (pieces < 4)
      op_.tell("M" + std::to_string(n) + " GAINS in control.cfg has fewer than four values: \"" +
               text + "\".\r\nThe missing ones keep their defaults.");
  }
  std::array<std::int32_t, 4> r{};
  for (int i = 0; i < 4; ++i) {
    const auto v = Lm628Bus::registervalue(g[i]);
    if (!v) {
      faults_.refused(n);
      return;
    }
    r[i] = *v;
  }
  bus_.writecommand(n, 0x1E);
  bus_.writedata(n, 0x00);  // derivative sampled every sample
  bus_.writedata(n, 0x0F);  // kp, ki, kd and il follow
  for (std::int32_t v : r) bus_.send16(n, v);
  bus_.writecommand(n, 0x04);  // the new gains take effect
}

void Controller::setposerror(int n, int counts) {
  bus_.writecommand(n, 0x1A);
  bus_.send16(n, counts);
  bus_.waitready(n);
}

void Controller::motoroff(int n) {
  bus_.writecommand(n, 0x1F);
  bus_.writedata(n, 0x01);
  bus_.writedata(n, 0x00);
  bus_.writecommand(n, 0x01);
}

void Controller::disableamps() {
  state_.drivesenabled = false;
  state_.outlatch &= static_cast<std::uint8_t>(~kEnableLine);
  bus_.writeoutputs(state_.outlatch);
  clock_.pause(0.1);
}

void Controller::enableamps() {
  state_.outlatch |= kEnableLine;
  bus_.writeoutputs(state_.outlatch);
  clock_.pause(0.05);
}

void Controller::outputsoff() {
  state_.drivesenabled = false;
  state_.outlatch = 0;
  bus_.writeoutputs(state_.outlatch);
  clock_.pause(0.2);
}

void Controller::resetpulse() {
  state_.outlatch |= kResetLine | kSetupLine;
  bus_.writeoutputs(state_.outlatch);
  clock_.pause(0.17);
  state_.outlatch &= static_cast<std::uint8_t>(~kResetLine);
  bus_.writeoutputs(state_.outlatch);
}

}  // namespace qv

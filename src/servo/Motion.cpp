#include "servo/Motion.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/PollLoop.h"
#include "servo/AxisTable.h"
#include "servo/Faults.h"
#include "servo/Lm628Bus.h"
#include "servo/ServoState.h"
#include "servo/StallWatch.h"

namespace qv {

namespace {
constexpr std::uint8_t kLoadTrajectory = 0x1F;
constexpr std::uint8_t kReadDesired = 0x08;
constexpr std::uint8_t kReadReal = 0x0A;
constexpr std::uint8_t kStopSmoothly = 0x04;
constexpr std::uint8_t kStopAbruptly = 0x02;
// Velocity mode; with the forward bit; both load acceleration and velocity.
constexpr std::uint8_t kVelocityBackward = 0x08;
constexpr std::uint8_t kVelocityForward = 0x18;
constexpr std::uint8_t kLoadAccVel = 0x28;
constexpr std::uint8_t kLoadAccVelPos = 0x2A;
constexpr std::uint8_t kLoadVelPos = 0x0A;
constexpr std::uint8_t kLoadAccVelRel = 0x2B;
// The trajectory word's bit that says an acceleration follows.
constexpr std::uint8_t kAccelerationBit = 0x20;
// The chip cannot run a share this small; such an axis would lag the others.
constexpr double kSmallestShare = 0.001;
constexpr double kRaisedShare = 0.005;
}  // namespace

Motion::Motion(Lm628Bus& bus, const AxisTable& axes, ServoState& state, Faults& faults,
               EventPump& events, Clock& clock)
    : bus_(bus),
      axes_(axes),
      state_(state),
      faults_(faults),
      events_(events),
      clock_(clock) {}

std::optional<Motion::Registers> Motion::registers(int n, double a, double v, double p) {
  const auto ra = Lm628Bus::registervalue(a * std::fabs(axes_.accfactor[n]));
  const auto rv = Lm628Bus::registervalue(v * std::fabs(axes_.velfactor[n]));
  const auto rp = Lm628Bus::registervalue(p * axes_.scale[n]);
  if (!ra || !rv || !rp) {
    faults_.refused(n);
    return std::nullopt;
  }
  return Registers{*ra, *rv, *rp};
}

bool Motion::loadtrajectory(int n, std::uint8_t word, double a, double v, double p) {
  if (!axes_.present(n)) return true;
  const auto r = registers(n, a, v, p);
  if (!r) return false;
  bus_.resetinterrupts(n);
  bus_.writecommand(n, kLoadTrajectory);
  bus_.writedata(n, 0x00);
  bus_.writedata(n, word);
  if (word & kAccelerationBit) bus_.send32(n, r->acc);
  bus_.send32(n, r->vel);
  bus_.send32(n, r->pos);
  return true;
}

bool Motion::loadmove(int n, double a, double v, double p) {
  return loadtrajectory(n, a != 0 ? kLoadAccVelPos : kLoadVelPos, a, v, p);
}

bool Motion::startmove(int n, double a, double v, double p) {
  if (!loadmove(n, a, v, p)) return false;
  bus_.startmotion(n);
  return true;
}

void Motion::moveto(int n, double a, double v, double p) {
  if (!loadmove(n, a, v, p)) return;
  bus_.startmotion(n);
  waitmotion(n);
}

bool Motion::loadrelmove(int n, double a, double v, double d) {
  return loadtrajectory(n, kLoadAccVelRel, a, v, d);
}

void Motion::startrelmove(int n, double a, double v, double d) {
  if (loadrelmove(n, a, v, d)) bus_.startmotion(n);
}

int Motion::relmove(int n, double a, double v, double d) {
  // A refused move did not happen: its caller must not take it as done.
  if (!loadrelmove(n, a, v, d)) return 1;
  bus_.startmotion(n);
  return waitmotion(n);
}

void Motion::runvelocity(int n, double a, double v) {
  if (!axes_.present(n)) return;
  const double w = v * axes_.velfactor[n];
  const auto r = registers(n, a, std::fabs(v), 0);
  if (!r) return;
  bus_.resetinterrupts(n);
  bus_.writecommand(n, kLoadTrajectory);
  bus_.writedata(n, w < 0 ? kVelocityBackward : kVelocityForward);
  bus_.writedata(n, kLoadAccVel);
  bus_.send32(n, r->acc);
  bus_.send32(n, r->vel);
  bus_.startmotion(n);
}

void Motion::stopaxis(int n, int abrupt) {
  bus_.writecommand(n, kLoadTrajectory);
  bus_.writedata(n, abrupt > 0 ? kStopAbruptly : kStopSmoothly);
  bus_.writedata(n, 0x00);
  bus_.startmotion(n);
}

void Motion::stopall() {
  for (int n = 0; n < kAxisCount; ++n)
    if (axes_.present(n)) stopaxis(n, 0);
  for (int n = 0; n < kAxisCount; ++n)
    if (axes_.present(n)) waitmotion(n);
}

void Motion::stopxyz() {
  for (int n = 0; n < 3; ++n)
    if (axes_.present(n)) stopaxis(n, 0);
}

int Motion::waitmotion(int n) {
  int f = 0;
  std::uint8_t s = 0;
  PollLoop loop(events_, clock_);
  StallWatch watch(bus_, axes_, n);
  loop.until(
      [&] {
        for (int i = 0; i < kAxisCount && !state_.abortflag; ++i) {
          if (!axes_.present(i)) continue;
          const std::uint8_t si = bus_.readstatus(i);
          if (si & kFaultMask) {
            faults_.servofault(i, si);
            f = 1;
          }
        }
        s = n >= 0 ? bus_.readstatus(n) : kTrajectoryComplete;
        // A chip that trips on its position error also reports the end of
        // its trajectory; when that happens between the checks above and
        // this read, the fault would pass as the end of the move.
        if (f == 0 && !state_.abortflag && axes_.present(n) && (s & kFaultMask)) {
          faults_.servofault(n, s);
          f = 1;
        }
        // Our own bounds: a chip that stopped answering, or nothing running.
        if (faults_.busfault()) {
          f = 1;
        } else if (f == 0 && !(s & kTrajectoryComplete) && watch.stalled(s, loop.elapsed())) {
          faults_.stalled(n);
          f = 1;
        } else if (f == 0 && !(s & kTrajectoryComplete) && !state_.abortflag &&
                   (state_.instroke || events_.mayBeSkipped())) {
          // A simulated machine in virtual time lets the passes that would
          // read the same go by at once, up to the next look for a stall.
          bus_.skipIdlePasses(watch.nextCheck() - loop.elapsed());
        }
      },
      [&] { return f == 1 || (s & kTrajectoryComplete); },
      [&] { return !state_.instroke; });
  return f;
}

int Motion::movexyz(double a, double v, double x, double y, double z) {
  const std::array<double, 3> target{x, y, z};
  std::array<double, 3> d{};
  for (int k = 0; k < 3; ++k) d[k] = axes_.present(k) ? target[k] - getposition(k) : 0.0;
  const std::array<double, 3> m{std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])};
  // Ties go to the higher axis number.
  const int dominant = m[0] > m[1] ? (m[2] >= m[0] ? 2 : 0) : (m[2] >= m[1] ? 2 : 1);
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length == 0) return -1;
  std::array<double, 3> vs{}, as{};
  for (int k = 0; k < 3; ++k) {
    vs[k] = v * m[k] / length;
    as[k] = a != 0 ? a * m[k] / length : 0.0;
    if (vs[k] > 0 && vs[k] < kSmallestShare) vs[k] = kRaisedShare;
    if (as[k] > 0 && as[k] < kSmallestShare) as[k] = kRaisedShare;
  }
  // All three or none: a partly loaded move would leave the line.
  for (int k = 0; k < 3; ++k)
    if (axes_.present(k) && !registers(k, as[k], vs[k], target[k])) return kMoveRefused;
  for (int k = 0; k < 3; ++k) loadmove(k, as[k], vs[k], target[k]);
  for (int k = 0; k < 3; ++k) bus_.startmotion(k);
  return dominant;
}

bool Motion::movexyzwait(double a, double v, double x, double y, double z) {
  const int k = movexyz(a, v, x, y, z);
  // A refused move did not happen: its caller must not take it as done.
  if (k == kMoveRefused) return true;
  int f = waitmotion(k);
  // The shares of the path become whole register values, so a shorter travel
  // may end a sample or two after the dominant one; the next move must not
  // reach a chip still moving (a changed acceleration there is refused with
  // a command error). Axes without travel ended at once.
  for (int n = 0; n < 3 && k >= 0 && f == 0; ++n)
    if (n != k && axes_.present(n)) f = waitmotion(n);
  return f > 0;
}

double Motion::getposition(int n) {
  if (!axes_.present(n)) return 0;
  // + 0.0: a count of 0 on a reversed axis is position 0, not -0.
  return bus_.read32(n, kReadDesired) / axes_.scale[n] + 0.0;
}

double Motion::getactual(int n) {
  if (!axes_.present(n)) return 0;
  return bus_.read32(n, kReadReal) / axes_.scale[n] + 0.0;
}

}  // namespace qv

#include "scan/StrokeRunner.h"

#include "config/ScanSettings.h"
#include "platform/Clock.h"
#include "platform/Priority.h"
#include "probe/Probe.h"
#include "servo/Servo.h"

namespace qv {

bool StrokeRunner::rapidTo(int axis, double position) {
  // A refused move counts as a fault: the axis is not where the line needs it.
  if (!startRapid(axis, position)) return true;
  return c_.servo.motion.waitmotion(axis) != 0;
}

bool StrokeRunner::startRapid(int axis, double position) {
  const ScanSettings& s = c_.settings;
  return c_.servo.motion.startmove(axis, s.rapidAccel, s.rapidSpeed / 60.0, position);
}

StrokeTimes StrokeRunner::stroke(const ScanArea& area, const ScanPlan& plan, double to,
                                 bool timed) {
  Motion& motion = c_.servo.motion;
  StrokeTimes times;
  c_.priority.setRealtime(true);
  // The burst's start is taken between the clock readings around its call,
  // the stroke's once its start command is written.
  const double beforeBurst = timed ? c_.clock.monotonicSeconds() : 0;
  times.measuring = c_.probe.FifoBeginReadMeasurements(plan.gridsamples, 0, 0, plan.period, 0, 0) != 0;
  if (!times.measuring) {
    c_.priority.setRealtime(false);
    return times;
  }
  const double burstAt = timed ? (beforeBurst + c_.clock.monotonicSeconds()) / 2 : 0;
  c_.servo.state.instroke = true;
  const bool started = motion.startmove(c_.settings.scanaxis1, area.scanAccel, plan.vs, to);
  if (timed) times.burstToStroke = c_.clock.monotonicSeconds() - burstAt;
  times.fault = !started || motion.waitmotion(c_.settings.scanaxis1) != 0;
  c_.servo.state.instroke = false;
  c_.priority.setRealtime(false);
  return times;
}

}  // namespace qv

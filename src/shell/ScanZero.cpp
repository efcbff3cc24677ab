/*
 * Sets the work zero for command-line scans and finds it again, all through the jog dialog's zero
 * commands. zeroHere zeroes where the machine stands; homeAndZeroHere homes first so that the zero
 * is also written to recovery.dat; restore homes and rebuilds the zero from recovery.dat's offsets
 * to resume a scan. Each step that fails tells the operator why and returns false, and the drives
 * must be enabled for anything that homes or moves.
 */
#include "shell/ScanZero.h"

#include "data/ResumeRecord.h"
#include "jog/ProbeReadout.h"
#include "jog/ZeroCommands.h"
#include "shell/Session.h"

namespace qv {

ScanZero::ScanZero(Session& session) : s_(session) {}

// One measurement taken from the probe's FIFO; a zero return means nothing was read, and
// probeReadout judges the reading against the lens range.
ProbeReadout ScanZero::reading() {
  Probe& probe = s_.probe;
  MeasurementRecord record{};
  const bool read = probe.FifoReadMeasurement(record) != 0;
  return probeReadout(read, record, probe.lensmin, probe.lensmax);
}

bool ScanZero::zeroHere() {
  const ProbeReadout r = reading();
  // Without a probe the scan itself says that measuring failed.
  if (s_.probe.probeok && !r.valid) {
    s_.op.tell("The probe shows no valid reading (" + r.text +
               ") to take as the Z reference.  Bring the surface within the lens range; no scan "
               "was made.");
    return false;
  }
  ZeroCommands(s_.servo.homing, s_.zero).zeroall(r);
  return true;
}

bool ScanZero::homeAndZeroHere() {
  if (!drivesOn("no scan was made.")) return false;
  Motion& m = s_.servo.motion;
  // Read before homing, in the frame homing keeps, so the machine can go back to the same place.
  const std::array<double, 3> stood{m.getposition(0), m.getposition(1), m.getposition(2)};
  if (!homeall()) {
    s_.op.tell(
        "Homing failed, so the scan's corner could not be made recoverable; no scan was "
        "made.");
    return false;
  }
  // Zeroing happens where the operator left the machine, not at the home switches.
  if (!moveTo(stood, "where it stood before homing")) {
    s_.op.tell("The machine could not return to where it stood before homing; no scan was made.");
    return false;
  }
  if (!zeroHere()) return false;
  // The scan is made resumable or not at all.
  const Homing& homing = s_.servo.homing;
  // Read back from the disk: a scan is made resumable only when the file really holds the zero
  // just set.
  const auto held = homing.readrecovery();
  if (!held || !sameZero(*held, homing.recoveryOffsets())) {
    s_.op.tell(homing.recoveryFile().string() +
               " does not hold the scan's zero, so the scan could not be resumed; no scan was "
               "made.");
    return false;
  }
  return true;
}

// Homes again, because the home switches are what make recovery.dat's offsets valid in a new run.
bool ScanZero::restore(const std::array<float, kAxisCount>& offsets) {
  if (!drivesOn("the scan was not resumed.")) return false;
  if (!homeall()) {
    s_.op.tell(
        "Homing failed, so the scan's corner cannot be found again; the scan was not "
        "resumed.");
    return false;
  }
  AxisTable& axes = s_.axes;
  for (int n = 0; n < kAxisCount; ++n) {
    if (!axes.present(n)) continue;
    // The offset is measured from the new home position: with homepos 2.0 and offset -1.25 the
    // zero becomes 0.75; absent axes keep their zero.
    axes.zeropos[n] = axes.homepos[n] + offsets[n];
    axes.zeroed[n] = true;
  }
  // X, Y and Z go to their zeros, where the scan took its Z reference.
  if (!moveTo({axes.zeropos[0], axes.zeropos[1], axes.zeropos[2]}, "the scan's corner")) {
    s_.op.tell("The machine could not move to the scan's corner; the scan was not resumed.");
    return false;
  }
  // The machine now stands at the zero, so each work position is 0.
  for (int n : {0, 1, 2}) axes.workpos[n] = 0;
  const ProbeReadout r = reading();
  // Unlike zeroHere, a missing reading refuses even without a probe: a resumed scan needs the same
  // Z reference.
  if (!r.valid) {
    s_.op.tell("The probe shows no valid reading (" + r.text +
               ") at the scan's corner, so the Z reference cannot be taken again; the scan was "
               "not resumed.");
    return false;
  }
  // Only the Z reference is taken here; the zero was already set from recovery.dat.
  ZeroCommands(s_.servo.homing, s_.zero).takeReference(r);
  return true;
}

bool ScanZero::drivesOn(const char* outcome) {
  if (s_.servo.state.drivesenabled) return true;
  s_.op.tell(std::string("The drives are off, so the machine cannot be homed; ") + outcome);
  return false;
}

bool ScanZero::homeall() {
  const ScanSettings& s = s_.settings;
  // scan.cfg's home speed divided by 60 (600 becomes 10), with the three axes' back-offs in X, Y,
  // Z order.
  return s_.servo.homing.homeall(s.homeAccel, s.homeSpeed / 60.0f,
                                 {s.m1HomeBackoff, s.m2HomeBackoff, s.m3HomeBackoff});
}

bool ScanZero::moveTo(const std::array<double, 3>& p, const std::string& goal) {
  // Homing that saw a fault the operator did not re-enable after left the
  // drives off.
  if (!s_.servo.state.drivesenabled) return false;
  Motion& m = s_.servo.motion;
  const ScanSettings& s = s_.settings;
  const double a = s.rapidAccel;
  const double v = s.rapidSpeed / 60.0;
  PositionCheck& check = s_.servo.positions;
  // movexyzwait returns false on success. The calls run in order and stop at the first failure: X
  // and Y move with Z held where it stands, each arrival is checked, then all three axes go to the
  // target and are checked again.
  return !m.movexyzwait(a, v, p[0], p[1], m.getposition(2)) && check.atCommanded(0, 2, goal) &&
         !m.movexyzwait(a, v, p[0], p[1], p[2]) && check.atCommanded(0, 2, goal);
}

}  // namespace qv

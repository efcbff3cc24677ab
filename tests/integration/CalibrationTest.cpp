// The timing calibration on the simulated machine in virtual time.
#include <gtest/gtest.h>

#include <cstdio>

#include "ScanRig.h"
#include "scan/LatencyCalibration.h"

namespace qv::test {
namespace {

CalibrationResult calibrate(double lagSamples, int pairs = 8) {
  sim::MachineSettings ms = ScanRig::virtualMachine();
  ms.servoLagSamples = lagSamples;
  ScanRig rig(ms);
  rig.start();
  const double before = rig.machine.axisInches(1);
  const CalibrationResult r = rig.calibrateOverRelief(pairs);
  EXPECT_NEAR(rig.machine.axisInches(1), before, 1e-4) << "back where it stood";
  EXPECT_EQ(rig.machine.protocolMisuse(), "");
  std::printf("[calibration] servo lag %.0f samples: latency %.4f ms, residual %.5f in\n",
              lagSamples, r.latencyMs, r.residual);
  return r;
}

// The simulated motors follow the chip's position with a first-order lag:
// at constant speed they run (lag - 1) samples behind it. The stroke's start
// at the chip's next sample and the chip's half-sample lead on a continuous
// ramp cancel on average, so that this is the lag to find.
TEST(LatencyCalibration, FindsTheSimulatedLag) {
  const double sampleMs = 2048 / 6.0e3;
  const CalibrationResult a = calibrate(2);
  const CalibrationResult b = calibrate(6);
  ASSERT_FALSE(a.refusal) << *a.refusal;
  ASSERT_FALSE(b.refusal) << *b.refusal;
  EXPECT_NEAR(a.latencyMs, 1 * sampleMs, 0.05 * sampleMs);
  EXPECT_NEAR(b.latencyMs, 5 * sampleMs, 0.05 * 5 * sampleMs);
  EXPECT_EQ(a.pairs, 8);
  // Forward and back agree to the relief's detail between samples.
  EXPECT_LT(a.residual, 0.003);
}

// A probe lost during the calibration's strokes (after 3 of its 16 bursts,
// or silent from the start of one): refused in words, with the slide back
// where it stood, instead of a lag found in empty records.
TEST(LatencyCalibration, AProbeThatStopsAnsweringRefusesTheCalibration) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent from a burst's start" : "lost during a burst");
    sim::MachineSettings ms = ScanRig::virtualMachine();
    ms.faults.probeLostAfter = silent ? -1 : 3;
    ScanRig rig(ms);
    rig.start();
    if (silent) rig.machine.setProbeAnswering(false);
    const double before = rig.machine.axisInches(1);
    const CalibrationResult r = rig.calibrateOverRelief();
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(*r.refusal, "The probe stopped answering during the calibration's strokes.");
    EXPECT_NEAR(rig.machine.axisInches(1), before, 1e-4);
  }
}

// The share of strokes done after each, and a cancel between strokes: the
// strokes end there, the machine returns, no latency is given and the flag
// that asked is cleared for the next scan.
TEST(LatencyCalibration, ShowsItsProgressAndStopsWhenCancelled) {
  for (size_t cancelAfter : {0u, 3u}) {
    SCOPED_TRACE(cancelAfter);
    ScanRig rig(ScanRig::virtualMachine());
    rig.start();
    rig.events.hooks.push_back([&] {
      if (cancelAfter > 0 && rig.status.progress.size() == cancelAfter) rig.flags.abortscan = true;
    });
    const double before = rig.machine.axisInches(1);
    const CalibrationResult r = rig.calibrateOverRelief(2);
    EXPECT_NEAR(rig.machine.axisInches(1), before, 1e-4) << "back where it stood";
    EXPECT_FALSE(rig.flags.abortscan);
    if (cancelAfter > 0) {
      ASSERT_TRUE(r.refusal);
      EXPECT_EQ(*r.refusal, kCalibrationCancelled);
      EXPECT_EQ(rig.status.progress, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    } else {
      EXPECT_FALSE(r.refusal) << *r.refusal;
      EXPECT_EQ(rig.status.progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    }
  }
}

}  // namespace
}  // namespace qv::test

/*
 * Checks the scan planner: planScan turns a scan area and the settings into a speed, a sample
 * rate, the stroke geometry, the grid counts and a time estimate, and estimateText and
 * scanInfoText render those figures as text. resumedFrom rescales the estimate of an existing plan
 * for a partial rescan. refuseScan and refuseGrid each return a message when the settings or the
 * grid size cannot be planned, and nothing when they are accepted. Every test starts from
 * defaultScanSettings and changes one or two fields, so each expected number is a step away from
 * the default figures.
 */
#include <gtest/gtest.h>

#include <limits>

#include "config/ScanSettings.h"
#include "scan/ScanPlan.h"

namespace qv {
namespace {

TEST(ScanPlan, DefaultsGiveTheProbesTopRateAndItsStroke) {
  const ScanSettings s = defaultScanSettings();
  const ScanPlan p = planScan(scanAreaOf(s), s);
  EXPECT_FALSE(p.tooSlow);
  // Speed is per minute: 420 / 60 = 7 in/s, which is 700 Hz times the 0.01 X step.
  EXPECT_NEAR(p.v, 420, 1e-4);
  EXPECT_EQ(p.f, 700);
  EXPECT_NEAR(p.vs, 7, 1e-6);
  EXPECT_NEAR(p.d, 1.47, 1e-6);
  // The run-up takes ta; T = 2 x 0.38341 + 0.042857 = 0.80968, the two ramps plus tb, which is the
  // 0.3 width crossed at 7 in/s.
  EXPECT_NEAR(p.ta, 0.38341, 1e-5);
  EXPECT_NEAR(p.tb, 0.042857, 1e-6);
  EXPECT_NEAR(p.T, 0.80968, 1e-4);
  // gridskip is 700 x 0.38341 = 268.39 with the fraction dropped, and gridsamples = 31 columns + 2
  // x 268 run-up samples = 567.
  EXPECT_EQ(p.gridskip, 268);
  EXPECT_EQ(p.gridsamples, 567);
  EXPECT_EQ(p.cols, 31);
  EXPECT_EQ(p.rows, 30);
  // The period is 1e6 / 700 microseconds, rounded to the nearest whole one.
  EXPECT_EQ(p.period, 1429);  // 1428.57 us
  EXPECT_EQ(p.power, 11);     // 10.5 goes up
  // The stroke covers the scan width plus a run-up distance d at each end.
  EXPECT_NEAR(p.strokeLength(scanAreaOf(s)), 0.3 + 2 * 1.47, 1e-6);
  // Two seconds per line-time unit: 60 x (stroke + return at rapid speed).
  EXPECT_NEAR(p.est, 60 * (p.T + 60 * (0.3 + 3 * 1.47) / 650), 1e-3);
  // Strokes both ways have no return moves to wait for.
  EXPECT_NEAR(planScan(scanAreaOf(s), s, true).est, 60 * p.T, 1e-3);
}

// The rate is the speed limit converted to samples per column: speedMax / 60 / xResolution. When
// that comes out under 200 Hz the plan is flagged tooSlow but keeps the numbers, and a zero limit
// gives zero speed and rate.
TEST(ScanPlan, SpeedLimitSetsTheRateAndItsFloor) {
  struct Case {
    float speedMax;
    bool tooSlow;
    double v, f;
  };
  const Case cases[] = {
      {60, true, 60, 100},    // 1 in/s gives 100 Hz at 0.01
      {150, false, 150, 250}, // 2.5 in/s gives 250 Hz: accepted
      {0, true, 0, 0},
  };
  for (const auto& c : cases) {
    ScanSettings s = defaultScanSettings();
    s.scanSpeedMax = c.speedMax;
    const ScanPlan p = planScan(scanAreaOf(s), s);
    EXPECT_EQ(p.tooSlow, c.tooSlow) << c.speedMax;
    EXPECT_NEAR(p.v, c.v, 1e-9) << c.speedMax;
    EXPECT_NEAR(p.f, c.f, 1e-3) << c.speedMax;
    // A sample per column in every case.
    if (c.f > 0) {
      // The zero case is skipped because it has no rate to compare; in every other case one sample
      // falls on each X step.
      EXPECT_NEAR(p.f * s.xResolution, p.vs, 1e-9);
    }
  }
}

// The floor is 200 samples a second: exactly 200 is fast enough.
TEST(ScanPlan, ExactlyTwoHundredSamplesASecondIsFastEnough) {
  ScanSettings s = defaultScanSettings();
  // 3000 / 60 = 50 in/s over 0.25 in gives exactly 200 Hz, so a single step down to 2999 shows the
  // comparison is strictly below 200.
  s.xResolution = 0.25f;  // exact in binary, so the rate comes out at 200 exactly
  s.scanSpeedMax = 3000;  // 50 in/s over 0.25 in a sample
  const ScanPlan p = planScan(scanAreaOf(s), s);
  ASSERT_EQ(p.f, 200);
  EXPECT_FALSE(p.tooSlow);
  s.scanSpeedMax = 2999;
  EXPECT_TRUE(planScan(scanAreaOf(s), s).tooSlow);
}

// When the rate cap is lower than the speed limit, a rate under 200 Hz is taken as given and not
// flagged.
TEST(ScanPlan, TheFloorIsNotAppliedBelowTheSpeedLimit) {
  ScanSettings s = defaultScanSettings();
  s.scanHzMax = 150;  // 9 units/min at 0.01: slower than the limit
  const ScanPlan p = planScan(scanAreaOf(s), s);
  EXPECT_FALSE(p.tooSlow);
  EXPECT_EQ(p.f, 150);
}

// Two different roundings in one plan: gridskip truncates f x ta, and rows truncates the
// single-precision height/step quotient. The estimate instead uses the quotient of the same floats
// taken in double, so it counts almost 40 lines for 39 rows.
TEST(ScanPlan, RunUpDropsTheFractionAndTheEstimateTakesTheExactQuotient) {
  ScanSettings s = defaultScanSettings();
  s.scanAccel = 30;  // f x ta = 178.92: the run-up keeps the integer part
  s.ySize = 2.0f;
  s.yResolution = 0.05f;  // 39 whole rows, 39.99999 lines in the estimate
  const ScanPlan p = planScan(scanAreaOf(s), s);
  EXPECT_NEAR(p.f * p.ta, 178.92, 0.01);
  EXPECT_EQ(p.gridskip, 178);
  EXPECT_EQ(p.rows, 39);
  // The floats 2.0f and 0.05f divided in double give just under 40, not 40 exactly.
  const double lines = static_cast<double>(2.0f) / static_cast<double>(0.05f);
  EXPECT_NEAR(p.est, 2 * lines * (p.T + 60 * (0.3 + 3 * p.d) / 650), 1e-6);
  // This bound fails if the estimate were built from the 39 whole rows.
  EXPECT_GT(p.est, 2 * 39.99 * (p.T + 60 * (0.3 + 3 * p.d) / 650));
}

// scanRows truncates; a zero height yields no rows rather than an error.
TEST(ScanPlan, RowsComeFromTheSinglePrecisionQuotient) {
  EXPECT_EQ(scanRows(0.3f, 0.01f), 30);
  EXPECT_EQ(scanRows(2.0f, 0.05f), 39);  // just below 40 in single precision
  EXPECT_EQ(scanRows(0.0f, 0.01f), 0);
}

// Under 180 s the seconds are truncated (179.6 gives 179, 0.4 gives 0). From 180 s on, the minutes
// are rounded to the nearest: 209.9 / 60 = 3.498 gives 3, 239.5 / 60 = 3.99 gives 4.
TEST(ScanPlan, EstimateText) {
  struct Case {
    double est;
    const char* text;
  };
  const Case cases[] = {{179.6, "179 seconds"}, {180, "3 minutes"},   {209.9, "3 minutes"},
                        {0.4, "0 seconds"},     {74.7, "74 seconds"}, {239.5, "4 minutes"},
                        {240.5, "4 minutes"},   {3599.5, "60 minutes"}};
  for (const auto& c : cases) EXPECT_EQ(estimateText(c.est), c.text) << c.est;
}

// A resume is told the time of the rows still to scan; nothing else changes.
TEST(ScanPlan, ResumedPlanEstimatesTheMissingRows) {
  const ScanSettings s = defaultScanSettings();
  const ScanPlan whole = planScan(scanAreaOf(s), s);
  ASSERT_EQ(whole.rows, 30);
  struct Case {
    int firstRow;
    double share;
  };
  // The share is (rows - firstRow) / rows, clamped: -3 counts as a fresh start (1) and 40, past
  // the 30 rows, as nothing left (0).
  const Case cases[] = {{0, 1}, {10, 20.0 / 30}, {29, 1.0 / 30}, {30, 0}, {-3, 1}, {40, 0}};
  for (const auto& c : cases) {
    const ScanPlan resumed = resumedFrom(whole, c.firstRow);
    EXPECT_DOUBLE_EQ(resumed.est, whole.est * c.share) << c.firstRow;
    EXPECT_EQ(resumed.rows, whole.rows);
    EXPECT_EQ(resumed.f, whole.f);
  }
}

// The defaults give an estimate of 60 x (0.80968 + 0.43477) = 74.67 s, shown as 74 seconds. The
// speed is v / 60 with one decimal.
TEST(ScanPlan, InformationText) {
  const ScanSettings s = defaultScanSettings();
  const ScanPlan p = planScan(scanAreaOf(s), s);
  EXPECT_EQ(scanInfoText(p),
            "Scan Info:\r\n\r\nEstimated Time: 74 seconds\t\r\nSample rate: 700.0 Hz\r\n"
            "Scan Speed: 7.0 in/sec\r\n");
  // A plan built by hand with est, f and v set: 600 s prints as 10 minutes and 150 per minute as
  // 2.5 in/sec.
  ScanPlan slow;
  slow.est = 600;
  slow.f = 250;
  slow.v = 150;
  EXPECT_EQ(scanInfoText(slow),
            "Scan Info:\r\n\r\nEstimated Time: 10 minutes\t\r\nSample rate: 250.0 Hz\r\n"
            "Scan Speed: 2.5 in/sec\r\n");
}

// Each lambda changes one setting of fresh defaults; value_or("accepted") turns refuseScan's empty
// result into a comparable string. Zero sizes are caught by the one-step check rather than the
// sign check, and a NaN size fails that check too.
TEST(ScanPlan, RefusesSettingsThatCannotBePlanned) {
  struct Case {
    void (*change)(ScanSettings&);
    const char* message;
  };
  const Case cases[] = {
      {[](ScanSettings& s) { s.xResolution = 0; },
       "The scan cannot start: the setting \"X Resolution\" must be greater than 0."},
      {[](ScanSettings& s) { s.yResolution = 0; },
       "The scan cannot start: the setting \"Y Resolution\" must be greater than 0."},
      {[](ScanSettings& s) { s.scanAccel = 0; },
       "The scan cannot start: the setting \"scan accel\" must be greater than 0."},
      {[](ScanSettings& s) { s.scanAccel = -5; },
       "The scan cannot start: the setting \"scan accel\" must be greater than 0."},
      {[](ScanSettings& s) { s.scanHzMax = 0; },
       "The scan cannot start: the setting \"Scan hz(max)\" must be greater than 0."},
      {[](ScanSettings& s) { s.scanHzMax = 0.0001f; },
       "The scan cannot start: the setting \"Scan hz(max)\" must be at least 1."},
      {[](ScanSettings& s) { s.scanHzMax = 0.99f; },
       "The scan cannot start: the setting \"Scan hz(max)\" must be at least 1."},
      {[](ScanSettings& s) { s.rapidSpeed = 0; },
       "The scan cannot start: the setting \"Rapid speed\" must be greater than 0."},
      {[](ScanSettings& s) { s.xResolution = -0.01f; },
       "The scan cannot start: the setting \"X Resolution\" must be greater than 0."},
      {[](ScanSettings& s) { s.xSize = -1; },
       "The scan cannot start: the setting \"X Size\" must not be negative."},
      {[](ScanSettings& s) { s.ySize = -1; },
       "The scan cannot start: the setting \"Y Size\" must not be negative."},
      // Nothing to scan: no column, no row, a size that is not a number.
      {[](ScanSettings& s) { s.xSize = 0; },
       "The scan cannot start: the setting \"X Size\" must be at least one \"X Resolution\" "
       "step, or there is nothing to scan."},
      {[](ScanSettings& s) { s.ySize = 0.0099f; },
       "The scan cannot start: the setting \"Y Size\" must be at least one \"Y Resolution\" "
       "step, or there is nothing to scan."},
      {[](ScanSettings& s) { s.ySize = std::numeric_limits<float>::quiet_NaN(); },
       "The scan cannot start: the setting \"Y Size\" must be at least one \"Y Resolution\" "
       "step, or there is nothing to scan."},
      // Each size against its own axis's step, not the other one's.
      {[](ScanSettings& s) {
         // 0.03 is larger than the default X step, so this refusal shows that Y Size is measured
         // against Y Resolution.
         s.yResolution = 0.05f;
         s.ySize = 0.03f;
       },
       "The scan cannot start: the setting \"Y Size\" must be at least one \"Y Resolution\" "
       "step, or there is nothing to scan."},
      {[](ScanSettings& s) {
         // 0.1 is two X steps and 0.03 is three default Y steps, so both sizes pass their own
         // axis's check.
         s.xResolution = 0.05f;
         s.xSize = 0.1f;
         s.ySize = 0.03f;
       },
       "accepted"},
      {[](ScanSettings& s) { s.xSize = s.xResolution = s.ySize = s.yResolution = 0.02f; },
       "accepted"},  // one column, one row
      // A scan axis without a motor; the motors the scan does not move may lack one.
      {[](ScanSettings& s) { s.m2Scale = 0; },
       "The scan cannot start: the setting \"M2 Scale\" is 0 (no motor), but \"Scan Axis 1\" "
       "moves that motor, so the scan would measure one spot."},
      {[](ScanSettings& s) { s.m1Scale = 0; },
       "The scan cannot start: the setting \"M1 Scale\" is 0 (no motor), but \"Scan Axis 2\" "
       "moves that motor, so the scan would measure one spot."},
      {[](ScanSettings& s) {
         // With scanaxis1 set to 2 the scan moves M3, so a zero M3 scale is refused; by default
         // Scan Axis 1 moves M2 and Scan Axis 2 moves M1, as the two cases above show.
         s.scanaxis1 = 2;
         s.m3Scale = 0;
       },
       "The scan cannot start: the setting \"M3 Scale\" is 0 (no motor), but \"Scan Axis 1\" "
       "moves that motor, so the scan would measure one spot."},
      {[](ScanSettings& s) { s.m3Scale = s.m4Scale = 0; }, "accepted"},
  };
  for (const auto& c : cases) {
    ScanSettings s = defaultScanSettings();
    c.change(s);
    EXPECT_EQ(refuseScan(scanAreaOf(s), s).value_or("accepted"), c.message);
  }
  const ScanSettings ok = defaultScanSettings();
  EXPECT_FALSE(refuseScan(scanAreaOf(ok), ok));
}

// The grid costs 4 bytes a height: 30 x 31 = 930 heights is 3720 bytes, and it must fit in half
// the memory, so 7440 passes and 7439 fails. A zero memory skips the size test but not the sign or
// overflow checks, and 0 rows is accepted.
TEST(ScanPlan, RefusesAGridTheMemoryCannotHold) {
  struct Case {
    std::int32_t rows, cols;
    std::uint64_t memory;  // 0: not known
    bool refused;
  };
  const Case cases[] = {
      {30, 31, 0, false},     {30, 31, 7440, false},  // 3720 bytes: half of 7440
      {30, 31, 7439, true},   {-5, 31, 0, true},
      {30, -1, 0, true},      {0, 31, 16, false},
      {2000000000, 2000000000, 0, true},  // beyond any address space
  };
  for (const auto& c : cases) {
    ScanPlan p;
    p.rows = c.rows;
    p.cols = c.cols;
    EXPECT_EQ(refuseGrid(p, c.memory).has_value(), c.refused) << c.rows << " x " << c.cols;
  }
  // Counts beyond a Long saturate on the way and are refused, never wrapped.
  const ScanArea absurd{1000, 1000, 1e-9f, 1e-9f, 20};
  // Sizes of 1000 over steps of 1e-9 give a quotient near 1e12, which is clamped at the int32
  // maximum rather than wrapped into a small or negative count.
  const ScanPlan huge = planScan(absurd, defaultScanSettings());
  EXPECT_EQ(huge.rows, std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(refuseGrid(huge, 0).has_value());

  ScanPlan p;
  p.rows = 30;
  p.cols = 31;
  // With 100 bytes, half is 50, far below 3720; the message names the row and column counts.
  EXPECT_EQ(refuseGrid(p, 100).value_or("accepted"),
            "The scan cannot start: the settings \"Y Resolution\" and \"X Resolution\" make a "
            "grid of 30 rows of 31 heights, more than the memory holds.");
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scan/SamplePlacement.h"
#include "scan/StrokeProfile.h"

namespace qv {
namespace {

TEST(StrokeProfile, RampsCruiseAndBrake) {
  // 20 in/s^2 to 2 in/s over 1 in: 0.1 s ramps covering 0.1 in each, 0.4 s cruise.
  const StrokeProfile p(20, 2, 1);
  EXPECT_DOUBLE_EQ(p.duration(), 0.6);
  struct Case {
    double t, position;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.05, 0.025}, Case{0.1, 0.1},
                        Case{0.3, 0.5}, Case{0.5, 0.9}, Case{0.55, 0.975}, Case{0.6, 1},
                        Case{2, 1}})
    EXPECT_NEAR(p.position(c.t), c.position, 1e-12) << c.t;
}

TEST(StrokeProfile, ShortStrokeIsATriangle) {
  // 0.1 in at 20 in/s^2 never reaches 2 in/s: the top is sqrt(20 x 0.1).
  const StrokeProfile p(20, 2, 0.1);
  EXPECT_NEAR(p.topSpeed(), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(p.position(p.duration() / 2), 0.05, 1e-12);
  EXPECT_NEAR(p.position(p.duration()), 0.1, 1e-12);
}

// 1000 in/s^2 to 1 in/s over 1 in: 1 ms ramps of 0.0005 in, then x = t - 0.0005.
const StrokeProfile kFast(1000, 1, 1);
// A sample every 10 ms: 0.01 in apart at cruise.
constexpr double kPeriod = 0.01;
constexpr int kSamples = 60;

// A burst over a surface whose distance is `distance(x)` at x along the
// stroke, sampled where the placement says.
std::vector<MeasurementRecord> burstOver(const SamplePlacement& p, double (*distance)(double)) {
  std::vector<MeasurementRecord> b(kSamples);
  for (int k = 0; k < kSamples; ++k)
    b[static_cast<size_t>(k)].distance = static_cast<float>(distance(p.sampleDistance(k)));
  return b;
}

double linear(double x) { return 50 + 2 * x; }
double cubic(double x) { return 50 + 40 * x * x * x - 3 * x * x; }

std::vector<MeasurementRecord> place(const SamplePlacement& p,
                                     const std::vector<MeasurementRecord>& burst, int cols) {
  std::vector<MeasurementRecord> out(static_cast<size_t>(cols));
  p.place(burst.data(), static_cast<int>(burst.size()), out.data(), cols);
  return out;
}

TEST(SamplePlacement, LatencyAndStartDelayMoveTheSamples) {
  // The burst started 0.1 s before the stroke; the probe lags 2 ms.
  const SamplePlacement p(kFast, {0.1, kPeriod, 0.002}, 0, 0.01);
  EXPECT_DOUBLE_EQ(p.sampleDistance(0), 0);   // before the stroke: at its start
  EXPECT_DOUBLE_EQ(p.sampleDistance(10), 0);  // 0.098 s: not yet started
  // 0.3 - 0.1 - 0.002 = 0.198 s into the stroke.
  EXPECT_NEAR(p.sampleDistance(30), 0.1975, 1e-12);
}

// Columns between samples get the surface's height there, in both stroke
// directions: exactly on a cubic, which the four samples around a column fix.
TEST(SamplePlacement, ColumnsGetTheSurfaceBetweenTheirSamples) {
  struct Case {
    const char* name;
    double first, step;
    double (*surface)(double);
  };
  for (const Case& c : {Case{"forward linear", 0.1035, 0.01, linear},
                        Case{"forward cubic", 0.1035, 0.01, cubic},
                        Case{"back cubic", 0.3035, -0.01, cubic}}) {
    const SamplePlacement p(kFast, {0.05, kPeriod, 0.0013}, c.first, c.step);
    const auto cols = place(p, burstOver(p, c.surface), 20);
    for (int j = 0; j < 20; ++j) {
      const MeasurementRecord& r = cols[static_cast<size_t>(j)];
      EXPECT_EQ(r.status, 0) << c.name << " " << j;
      EXPECT_NEAR(r.distance, c.surface(c.first + j * c.step), 2e-5) << c.name << " " << j;
    }
  }
}

TEST(SamplePlacement, ColumnsWithoutAValidSampleOnBothSidesAreNotMeasured) {
  const SamplePlacement p(kFast, {0, kPeriod, 0}, 0.1035, 0.01);
  auto burst = burstOver(p, cubic);
  burst[20].status = 3;  // taken at 0.1995
  const auto cols = place(p, burst, 50);
  for (int j = 0; j < 50; ++j) {
    const double x = 0.1035 + j * 0.01;
    const bool besideInvalid = x > 0.1895 && x < 0.2095;
    // Past the last sample (0.5895) nothing straddles the column.
    const bool beyond = x > 0.5895;
    EXPECT_EQ(cols[static_cast<size_t>(j)].status != 0, besideInvalid || beyond) << j;
  }
  // Next to the gap the cubic gives way to a straight line: still measured.
  EXPECT_EQ(cols[11].status, 0);
  EXPECT_NEAR(cols[11].distance, cubic(0.2135), 0.01);
}

}  // namespace
}  // namespace qv

// The laser probe through its library face: measurements, bursts along the
// real motion, lenses and the two connection variants.

#include <cmath>
#include <cstring>
#include <vector>

#include "SimFixture.h"
#include "sim/LaserProbe.h"
#include "sim/Surface.h"
#include "TempFolder.h"

namespace qv::test {
namespace {

class ProbeTest : public ::testing::Test {
 protected:
  void make(sim::MachineSettings s) {
    m = std::make_unique<sim::Machine>(s);
    probe = &m->probe(true);
    ASSERT_EQ(probe->FifoInit(1), 1);
  }
  MeasurementRecord read() {
    MeasurementRecord r = blank();
    EXPECT_EQ(probe->FifoReadMeasurement(r), 1);
    return r;
  }
  std::unique_ptr<sim::Machine> m;
  ProbeLibrary* probe = nullptr;
};

// A quiet machine over a ramp in X (101 grey levels over one inch, 0.2 in
// high), written into `folder`, with the head 0.1 in up the ramp.
sim::MachineSettings overARamp(const TempFolder& folder) {
  std::string pgm = "P2\n101 2\n100\n";
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c <= 100; ++c) pgm += std::to_string(c) + (c == 100 ? "\n" : " ");
  folder.write("ramp.pgm", pgm);
  auto s = quietSettings();
  s.surface = {sim::SurfaceKind::Image, folder / "ramp.pgm", 0, -0.5, 1, 1, 0, 0.2};
  s.axes[1].start = 0.1;
  return s;
}

TEST_F(ProbeTest, BurstDuringAConstantVelocityStrokeSamplesTheSurfaceAlongTheMotion) {
  TempFolder folder;
  make(overARamp(folder));
  // The surface as the image describes it, between the pixel centres.
  auto ramp = [](double x) { return 0.2 * (101 * x - 0.5) / 100; };

  Lm628Host host(m->card());
  host.initAxis(1);
  host.enable();
  const std::uint32_t raw = Lm628Host::velocity(2.0, 20320);
  host.loadVelocity(1, Lm628Host::acceleration(20, 20320), raw, true);
  host.start(1);
  m->pause(0.25);  // past the ramp and the motor's lag

  const double v = raw / 65536.0 / kSample / 20320;  // in/s as loaded
  const double t0 = m->now();
  const double x0 = m->position().x;
  const int count = 120, period = 1000;
  ASSERT_EQ(probe->FifoBeginReadMeasurements(count, 0, 0, period, 0, 0), 1);
  m->pause(count * period * 1e-6);
  std::vector<MeasurementRecord> records(count, blank());
  ASSERT_EQ(probe->FifoGetMeasurements(records.data(), count), 1);

  const auto& truth = m->burstTruth();
  ASSERT_EQ(truth.size(), static_cast<std::size_t>(count));
  // The machine knows its position at whole samples: the first burst sample
  // lies within one sample's travel after the last one before the start.
  EXPECT_GE(truth[0].probe.x, x0);
  EXPECT_LE(truth[0].probe.x, x0 + v * kSample);
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    const double x = truth[0].probe.x + v * k * period * 1e-6;
    EXPECT_NEAR(truth[k].time, t0 + k * period * 1e-6, 1e-6);
    EXPECT_NEAR(truth[k].probe.x, x, 2e-5);
    EXPECT_EQ(records[k].status, 0);
    EXPECT_GT(records[k].quality, 0);
    EXPECT_NEAR(records[k].distance, 60 - 25.4 * ramp(x), 2e-3);
  }
}

// A burst asked for at several phases of the servo samples, a stroke up the
// ramp started right after it: on its own clock the probe takes its first
// sample at the request, so each phase meets other points of the stroke;
// kept in step with the servo samples it takes it at the last one at or
// before the request, and every phase meets the same points.
TEST(ProbeClock, AProbeInStepWithTheServoMeetsAStrokeAlikeAtEveryPhase) {
  TempFolder folder;
  const int count = 100, period = 1000;
  for (const bool servo : {false, true}) {
    SCOPED_TRACE(servo ? "Probe clock = servo" : "Probe clock = own");
    std::vector<float> first;
    int differing = 0;
    for (const double phase : {0.05, 0.2, 0.35, 0.5}) {
      SCOPED_TRACE(phase);
      auto s = overARamp(folder);
      s.probe.servoClock = servo;
      sim::Machine m(s);
      ProbeLibrary& probe = m.probe(true);
      ASSERT_EQ(probe.FifoInit(1), 1);
      Lm628Host host(m.card());
      host.initAxis(1);
      host.enable();
      host.loadVelocity(1, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(2.0, 20320),
                        true);
      m.pause((std::ceil(m.now() / kSample) + phase) * kSample - m.now());
      const double asked = m.now();
      ASSERT_EQ(probe.FifoBeginReadMeasurements(count, 0, 0, period, 0, 0), 1);
      host.start(1);
      std::vector<MeasurementRecord> records(count, blank());
      ASSERT_EQ(probe.FifoGetMeasurements(records.data(), count), 1);
      const double taken = m.burstTruth()[0].time;
      if (servo) {
        EXPECT_NEAR(taken / kSample, std::floor(asked / kSample), 1e-9);
      } else {
        EXPECT_EQ(taken, asked);
      }
      std::vector<float> distances;
      for (const auto& r : records) distances.push_back(r.distance);
      if (first.empty())
        first = distances;
      else
        differing += distances != first;
    }
    EXPECT_EQ(differing, servo ? 0 : 3);
  }
}

struct ReadingCase {
  const char* name;
  double y, x, z;  // world position of the head
  std::uint8_t status;
  double distance;  // millimetres, when valid
};

TEST_F(ProbeTest, ReadingsInsideTheLensRangeAreValidOthersCarryACode) {
  // The demonstration relief over 0.3 x 0.3 in: plaque 0.04 in high, the hole
  // centred at 24 % of each side.
  const ReadingCase cases[] = {
      {"table", -0.1, -0.1, 0, 0, 60},      {"plaque", 0.06, 0.15, 0, 0, 60 - 25.4 * 0.04},
      {"hole", 0.072, 0.072, 0, 3, 0},      {"too far", -0.1, -0.1, 1.0, 2, 0},
      {"too near", -0.1, -0.1, -1.0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = quietSettings();
    s.axes[0].start = -c.y;
    s.axes[1].start = c.x;
    s.axes[2].start = c.z;
    make(s);
    const MeasurementRecord r = read();
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_NEAR(r.distance, c.distance, 1e-4);
    }
  }
}

TEST_F(ProbeTest, LensTableAndActiveLens) {
  make(quietSettings());
  EXPECT_EQ(probe->FifoGetLensCount(), 5);
  LensRecord lens{};
  ASSERT_EQ(probe->FifoGetLens(3, lens), 1);
  EXPECT_EQ(lens.focal(), 250);
  EXPECT_EQ(lens.name(), "mm");
  EXPECT_FLOAT_EQ(lens.minDistance(), 40);
  EXPECT_FLOAT_EQ(lens.maxDistance(), 80);
  EXPECT_EQ(probe->FifoGetLens(9, lens), 0);
  EXPECT_EQ(read().status, 0);
  ASSERT_EQ(probe->FifoSetActiveLensIndex(2), 1);  // 20 to 40 mm: the table is too far
  EXPECT_EQ(read().status, 2);
  EXPECT_EQ(probe->FifoSetActiveLensIndex(7), 0);
}

TEST_F(ProbeTest, GettingTheBurstEarlyWaitsForItsLastSample) {
  make(quietSettings());
  const double t0 = m->now();
  ASSERT_EQ(probe->FifoBeginReadMeasurements(50, 0, 0, 2000, 0, 0), 1);
  std::vector<MeasurementRecord> records(52, blank());
  ASSERT_EQ(probe->FifoGetMeasurements(records.data(), 50), 1);
  EXPECT_GE(m->now() - t0, 49 * 2e-3);
  for (int k = 0; k < 50; ++k) EXPECT_NEAR(records[k].distance, 60, 1e-4) << k;
  EXPECT_EQ(records[50].status, 0xAB) << "nothing beyond the count is written";
  EXPECT_EQ(probe->FifoTerminate(), 1);
  EXPECT_EQ(probe->FifoGetMeasurements(records.data(), 50), 0) << "no burst after terminate";
  EXPECT_EQ(read().status, 0) << "still works without a new initialisation";
}

TEST(ProbeNoise, SeededNoiseRepeatsAndHasTheSetSpread) {
  auto s = quietSettings();
  s.probe.noiseMm = 0.002;
  sim::Machine a(s), b(s);
  ASSERT_EQ(a.probe(true).FifoInit(1), 1);
  ASSERT_EQ(b.probe(true).FifoInit(1), 1);
  double sum = 0, squares = 0;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    MeasurementRecord ra{}, rb{};
    a.probe(true).FifoReadMeasurement(ra);
    b.probe(true).FifoReadMeasurement(rb);
    ASSERT_EQ(ra.distance, rb.distance);
    const double e = ra.distance - 60.0;
    sum += e;
    squares += e * e;
  }
  const double mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
  EXPECT_NEAR(mean, 0, 3e-4);
  EXPECT_NEAR(sd, 0.002, 3e-4);
}

// Noise by spot: a point reads the same however many readings came before
// it, points apart read apart, and the spread is the one set; noise by
// reading draws anew for each reading.
TEST(ProbeNoise, NoiseBySpotFollowsThePointNotTheSequence) {
  sim::ProbeSettings settings = quietSettings().probe;
  settings.noiseMm = 0.002;
  const sim::Surface flat({sim::SurfaceKind::Flat});
  for (const bool bySpot : {false, true}) {
    SCOPED_TRACE(bySpot ? "Probe noise from = spot" : "Probe noise from = reading");
    settings.noiseBySpot = bySpot;
    sim::LaserProbe probe(settings, flat), again(settings, flat);
    const sim::WorldPoint p{0.1, -0.2, 0};
    for (int i = 0; i < 7; ++i) probe.measure({0.01 * i, 0, 0});
    EXPECT_EQ(probe.measure(p).distance == again.measure(p).distance, bySpot);
    EXPECT_EQ(probe.measure(p).distance == probe.measure(p).distance, bySpot);
    EXPECT_EQ(probe.measure({0.1, 0, 0}).distance == probe.measure({-0.0, 0, 0}).distance, false);
    EXPECT_EQ(again.measure({0, 0.1, 0}).distance == again.measure({0, -0.0, 0}).distance, false);
    double sum = 0, squares = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
      const double e = probe.measure({1e-4 * i, 1e-4 * (i % 7), 0}).distance - 60.0;
      sum += e;
      squares += e * e;
    }
    const double mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, 0, 3e-4);
    EXPECT_NEAR(sd, 0.002, 3e-4);
  }
  settings.noiseBySpot = true;
  sim::LaserProbe probe(settings, flat);
  EXPECT_EQ(probe.measure({0, 0, 0}).distance, probe.measure({-0.0, -0.0, 0}).distance)
      << "-0 and 0 are one point";
  settings.seed = 2;
  sim::LaserProbe reseeded(settings, flat);
  EXPECT_NE(probe.measure({0, 0, 0}).distance, reseeded.measure({0, 0, 0}).distance);
}

struct VariantCase {
  const char* call;
  bool ethernet;
  std::int16_t (*init)(ProbeLibrary&);
  std::int16_t ok;
};

TEST(ProbeVariants, EachVariantAnswersItsOwnConnection) {
  const VariantCase cases[] = {
      {"FifoInit(1)", true, [](ProbeLibrary& p) { return p.FifoInit(1); }, 1},
      {"FifoInit(0)", true, [](ProbeLibrary& p) { return p.FifoInit(0); }, 0},
      {"FifoInit(detected)", true, [](ProbeLibrary& p) { return p.FifoInit(p.FifoDetect()); }, 0},
      {"FifoInitEx(&H378)", true, [](ProbeLibrary& p) { return p.FifoInitEx(0x378); }, 0},
      {"FifoInit(1)", false, [](ProbeLibrary& p) { return p.FifoInit(1); }, 0},
      {"FifoInit(detected)", false, [](ProbeLibrary& p) { return p.FifoInit(p.FifoDetect()); }, 1},
      {"FifoInitEx(&H378)", false, [](ProbeLibrary& p) { return p.FifoInitEx(0x378); }, 1},
      {"FifoInitEx(&H3BC)", false, [](ProbeLibrary& p) { return p.FifoInitEx(0x3BC); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.ethernet ? "ethernet " : "parallel ") << c.call);
    sim::Machine m(quietSettings());
    ProbeLibrary& p = m.probe(c.ethernet);
    EXPECT_EQ(c.init(p), c.ok);
    MeasurementRecord r = blank();
    EXPECT_EQ(p.FifoReadMeasurement(r), c.ok) << "measuring needs an initialised library";
  }
}

TEST_F(ProbeTest, SilentProbeFailsEveryCallAndLeavesRecordsAlone) {
  make(quietSettings());
  m->setProbeAnswering(false);
  MeasurementRecord r = blank();
  EXPECT_EQ(probe->FifoReadMeasurement(r), 0);
  EXPECT_EQ(r.status, 0xAB);
  LensRecord lens{};
  EXPECT_EQ(probe->FifoGetLens(3, lens), 0);
  EXPECT_EQ(probe->FifoBeginReadMeasurements(10, 0, 0, 1000, 0, 0), 0);
  EXPECT_EQ(probe->FifoInit(1), 0);
  m->setProbeAnswering(true);
  EXPECT_EQ(probe->FifoReadMeasurement(r), 1);
}

}  // namespace
}  // namespace qv::test

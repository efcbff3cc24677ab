// Letting identical polling passes go by at once must leave everything the
// host can see exactly as polling through them would: the tick each pass
// ends at, the status it reads, the slides and the probe's samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Lm628Host.h"
#include "probe/ProbeLibrary.h"
#include "sim/Machine.h"

namespace qv::sim {
namespace {

using test::Lm628Host;

MachineSettings virtualSettings() {
  MachineSettings s;
  s.time = TimeMode::Virtual;
  return s;
}

struct Seen {
  double doneAt = 0;  // machine seconds when the pass saw the move's end
  std::uint8_t status = 0;
  double counts[2] = {};
  std::vector<BurstTruth> truth;
  std::int64_t skipped = 0;
};

struct Case {
  const char* name;
  bool burst;      // a probe burst runs during the move
  double limit;    // the host's bound for one skip, seconds
  int extraReads;  // more status reads a pass (a longer pass)
};

// Moves axis 1 (and axis 0 a little) and polls, as a wait does, until axis 1
// shows the end of its trajectory; with `skip`, asks after each pass.
Seen moveAndPoll(const Case& c, bool skip) {
  Machine m(virtualSettings());
  Lm628Host host(m.card());
  for (int axis = 0; axis < 3; ++axis) host.initAxis(axis);
  host.enable();
  ProbeLibrary& probe = m.probe(true);
  probe.FifoInit(1);
  if (c.burst) probe.FifoBeginReadMeasurements(500, 0, 0, 1429, 0, 0);
  host.loadPosition(0, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(3, 20320), 2000);
  host.start(0);
  host.loadPosition(1, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(7, 20320), 40000);
  host.start(1);
  Seen r;
  for (;;) {
    for (int i = 0; i < 3 + c.extraReads; ++i) host.status(i % 3);
    r.status = host.status(1);
    if (r.status & 0x04) break;
    if (skip) r.skipped += m.card().skipIdlePasses(c.limit);
  }
  r.doneAt = m.now();
  if (c.burst) {
    MeasurementRecord records[500];
    probe.FifoGetMeasurements(records, 500);
    r.truth = m.burstTruth();
  }
  r.counts[0] = m.axisCounts(0);
  r.counts[1] = m.axisCounts(1);
  return r;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class IdlePasses : public ::testing::TestWithParam<Case> {};

TEST_P(IdlePasses, LeaveWhatTheHostSeesAsPollingThroughThem) {
  const Seen polled = moveAndPoll(GetParam(), false);
  const Seen skipped = moveAndPoll(GetParam(), true);
  EXPECT_GT(skipped.skipped, 0);
  EXPECT_EQ(skipped.doneAt, polled.doneAt);
  EXPECT_EQ(skipped.status, polled.status);
  EXPECT_EQ(skipped.counts[0], polled.counts[0]);
  EXPECT_EQ(skipped.counts[1], polled.counts[1]);
  ASSERT_EQ(skipped.truth.size(), polled.truth.size());
  for (size_t k = 0; k < polled.truth.size(); ++k) {
    EXPECT_EQ(skipped.truth[k].time, polled.truth[k].time) << k;
    EXPECT_EQ(skipped.truth[k].probe.x, polled.truth[k].probe.x) << k;
    EXPECT_EQ(skipped.truth[k].probe.y, polled.truth[k].probe.y) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, IdlePasses,
                         ::testing::Values(Case{"plain", false, 10.0, 0},
                                           Case{"burst", true, 10.0, 0},
                                           Case{"short_limit", true, 0.01, 0},
                                           Case{"long_pass", false, 10.0, 37}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IdlePasses, NeverPassTheHostsLimit) {
  Machine m(virtualSettings());
  Lm628Host host(m.card());
  host.initAxis(1);
  host.enable();
  host.loadVelocity(1, 1000, 65536, true);
  host.start(1);
  // Passes until the chip is no longer busy from the start and they repeat.
  std::int64_t skipped = 0;
  for (int pass = 0; pass < 1000 && skipped == 0; ++pass) {
    host.status(1);
    skipped = m.card().skipIdlePasses(0.5);
  }
  ASSERT_GT(skipped, 0);
  const double before = m.now();
  host.status(1);
  EXPECT_GT(m.card().skipIdlePasses(0.25), 0);
  EXPECT_LT(m.now() - before, 0.25 + 1e-6);
}

TEST(IdlePasses, NoneAfterAWriteOrInRealTime) {
  Machine m(virtualSettings());
  Lm628Host host(m.card());
  host.initAxis(1);
  host.enable();
  host.status(1);
  m.card().skipIdlePasses(1);
  host.status(1);
  m.card().skipIdlePasses(1);
  // The same pass with a write in it.
  host.out(14, 0x06);
  EXPECT_EQ(m.card().skipIdlePasses(1), 0);

  MachineSettings real;
  real.time = TimeMode::Real;
  Machine r(real);
  for (int pass = 0; pass < 3; ++pass) {
    r.in(2);
    EXPECT_EQ(r.card().skipIdlePasses(1), 0);
  }
}

}  // namespace
}  // namespace qv::sim

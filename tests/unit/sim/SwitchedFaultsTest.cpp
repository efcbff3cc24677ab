// Faults switched while the machine runs: a list of faults where only the
// changed ones take effect, the watch that asks for a new list every so often
// in machine time, and sim.cfg's fault lines read again when the file changes.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimFixture.h"
#include "TempFolder.h"
#include "sim/FaultFile.h"

namespace qv::test {
namespace {

// A machine with axis 0 closed-loop and enabled, and its probe initialised.
struct Running {
  Running() : host(m.card()) {
    host.initAxis(0);
    host.enable();
    probe = &m.probe(true);
    EXPECT_EQ(probe->FifoInit(1), 1);
  }
  bool probeReads() {
    MeasurementRecord r = blank();
    return probe->FifoReadMeasurement(r) == 1;
  }
  // A short burst begun and fetched: what each call answered.
  std::pair<int, int> burst() {
    std::vector<MeasurementRecord> records(4, blank());
    const int begun = probe->FifoBeginReadMeasurements(4, 0, 0, 1000, 0, 0);
    const int got = probe->FifoGetMeasurements(records.data(), 4);
    return {begun, got};
  }
  sim::Machine m{quietSettings()};
  Lm628Host host;
  ProbeLibrary* probe = nullptr;
};

TEST(SwitchedFaults, OnlyTheFaultsThatChangedTakeEffect) {
  struct Case {
    const char* name;
    std::function<void(sim::FaultSettings&)> change;
    std::function<void(Running&)> expectOn;
  };
  const Case cases[] = {
      {"emergency stop", [](sim::FaultSettings& f) { f.emergencyStop = true; },
       [](Running& r) { EXPECT_TRUE(r.host.notEnabled()); }},
      {"power off", [](sim::FaultSettings& f) { f.powerOff = true; },
       [](Running& r) { EXPECT_EQ(r.host.status(0), 0xFF); }},
      {"probe silent", [](sim::FaultSettings& f) { f.probeSilent = true; },
       [](Running& r) { EXPECT_FALSE(r.probeReads()); }},
      {"stuck busy", [](sim::FaultSettings& f) { f.stuckBusyAxis = 0; },
       [](Running& r) { EXPECT_FALSE(r.host.waitReady(0, 1000)); }},
      {"obstacle",
       [](sim::FaultSettings& f) {
         f.obstacleAxis = 0;
         f.obstaclePosition = 0.01;
       },
       [](Running& r) {
         r.host.loadPosition(0, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320),
                             2032);
         r.host.start(0);
         r.host.waitDone(0);
         EXPECT_NEAR(r.m.axisInches(0), 0.01, 1e-6);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Running r;
    sim::FaultSettings f;
    // A list like the one before changes nothing; the next one switches
    // the fault on; the emergency stop pressed by hand stays pressed
    // through a list that does not change it.
    r.m.switchFaults(f);
    EXPECT_FALSE(r.host.notEnabled());
    EXPECT_TRUE(r.probeReads());
    c.change(f);
    r.m.switchFaults(f);
    c.expectOn(r);
    r.m.switchFaults(sim::FaultSettings{});
    EXPECT_TRUE(r.host.waitReady(0));
    r.m.setEmergencyStop(true);
    r.m.switchFaults(sim::FaultSettings{});
    EXPECT_TRUE(r.host.notEnabled()) << "not in the list's changes";
    r.m.setEmergencyStop(false);
    EXPECT_FALSE(r.host.notEnabled());
    EXPECT_TRUE(r.probeReads());
  }
}

TEST(SwitchedFaults, ALostProbeTakesItsLastBurstsStartButNeverGivesItsSamples) {
  Running r;
  sim::FaultSettings f;
  f.probeLostAfter = 2;
  r.m.switchFaults(f);
  EXPECT_EQ(r.burst(), std::make_pair(1, 1));
  EXPECT_EQ(r.burst(), std::make_pair(1, 1));
  std::vector<MeasurementRecord> records(4, blank());
  EXPECT_EQ(r.probe->FifoBeginReadMeasurements(4, 0, 0, 1000, 0, 0), 1) << "lost during it";
  EXPECT_EQ(r.probe->FifoGetMeasurements(records.data(), 4), 0);
  EXPECT_EQ(records[0].status, 0xAB) << "no record written";
  EXPECT_FALSE(r.probeReads());
  EXPECT_EQ(r.burst(), std::make_pair(0, 0));
  // A new count brings the probe back and counts afresh.
  f.probeLostAfter = 1;
  r.m.switchFaults(f);
  EXPECT_TRUE(r.probeReads());
  EXPECT_EQ(r.burst(), std::make_pair(1, 1));
  EXPECT_EQ(r.burst(), std::make_pair(1, 0));
  f.probeLostAfter = -1;
  r.m.switchFaults(f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(r.burst(), std::make_pair(1, 1));
}

TEST(SwitchedFaults, TheWatchIsAskedAtMostEverySoOftenAndItsListTakesEffect) {
  Running r;
  std::vector<double> asked;
  std::optional<sim::FaultSettings> next;
  r.m.watchFaults(
      [&] {
        asked.push_back(r.m.now());
        return std::exchange(next, std::nullopt);
      },
      0.05);
  const double start = r.m.now();
  while (r.m.now() - start < 0.2) r.host.status(0);
  ASSERT_GE(asked.size(), 4u);
  EXPECT_LE(asked.size(), 5u);
  for (size_t k = 1; k < asked.size(); ++k) EXPECT_GE(asked[k] - asked[k - 1], 0.05 - 1e-9);

  // The emergency stop in the next list: read as pressed within one period.
  next = sim::FaultSettings{};
  next->emergencyStop = true;
  const double pressed = r.m.now();
  while (!r.host.notEnabled()) ASSERT_LT(r.m.now() - pressed, 0.06);
  // Probe calls alone also look.
  next = sim::FaultSettings{};
  r.m.pause(0.06);
  EXPECT_TRUE(r.probeReads());
  EXPECT_FALSE(r.host.notEnabled()) << "released by the list the probe call fetched";
}

// The file as a user edits it: the first look gives its lines; a look at an
// unchanged file gives nothing; a saved change gives the new lines; a line
// that cannot be used (a half-saved edit) gives nothing until the next save.
TEST(SwitchedFaults, SimCfgsFaultLinesAreReadWhenTheFileChanges) {
  TempFolder folder;
  const auto file = folder / "sim.cfg";
  folder.write("sim.cfg", "Time = virtual\r\nFault emergency stop = False\r\n");
  sim::FaultFile faults(file, quietSettings());
  auto first = faults.changed();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, sim::FaultSettings{});
  EXPECT_FALSE(faults.changed());

  const auto touch = [&](const std::string& text, int secondsLater) {
    folder.write("sim.cfg", text);
    // Coarse file clocks: the change must show in the time as well.
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(secondsLater));
  };
  touch("Time = virtual\r\nFault emergency stop = True\r\nFault probe lost after = 3\r\n", 1);
  const auto pressed = faults.changed();
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(pressed->emergencyStop);
  EXPECT_EQ(pressed->probeLostAfter, 3);
  EXPECT_FALSE(faults.changed());
  // Another count in the same number of bytes: the size alone tells nothing.
  touch("Time = virtual\r\nFault emergency stop = True\r\nFault probe lost after = 5\r\n", 2);
  const auto recounted = faults.changed();
  ASSERT_TRUE(recounted);
  EXPECT_EQ(recounted->probeLostAfter, 5);

  touch("Time = virtual\r\nFault emergency stop = Tr", 3);
  EXPECT_FALSE(faults.changed()) << "half saved";
  // Lines other than the faults are not looked at: a broken one does not
  // hold the faults back.
  touch("Time = sometimes\r\nFault emergency stop = False\r\n", 4);
  const auto released = faults.changed();
  ASSERT_TRUE(released);
  EXPECT_FALSE(released->emergencyStop);

  // Saved by Notepad, with a byte order mark: read as any other.
  touch("\xEF\xBB\xBF" "Fault emergency stop = True\r\n", 5);
  const auto marked = faults.changed();
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->emergencyStop);

  std::filesystem::remove(file);
  EXPECT_FALSE(faults.changed()) << "a missing file changes nothing";
  // A pipe in its place is not waited on.
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  EXPECT_FALSE(faults.changed()) << "a pipe changes nothing";
}

}  // namespace
}  // namespace qv::test

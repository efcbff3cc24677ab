// The corner of a command-line scan on the simulated machine, loaded from an
// application folder, in virtual time: homed and zeroed where the machine
// stood, and found again by a program started anew on a machine switched on
// somewhere else.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "MachineFolder.h"
#include "RecordedPorts.h"
#include "ScriptedOperator.h"
#include "jog/ProbeReadout.h"
#include "shell/ScanZero.h"
#include "shell/Session.h"
#include "shell/StartupProgress.h"
#include "text/NumberText.h"

namespace qv {
namespace {

using test::MachineFolder;

// A started program on the machine of `folder`.
struct Program {
  explicit Program(const MachineFolder& folder)
      : session(folder.path(), op, events, progress, {.virtualTime = true}) {
    session.startProbe();
    EXPECT_TRUE(session.startController());
  }
  ~Program() { session.shutdown(); }
  double position(int n) { return session.servo.motion.getposition(n); }
  ProbeReadout reading() {
    MeasurementRecord r{};
    const bool ok = session.probe.FifoReadMeasurement(r) != 0;
    return probeReadout(ok, r, session.probe.lensmin, session.probe.lensmax);
  }

  test::ScriptedOperator op;
  test::HookedEvents events;
  NoStartupProgress progress;
  Session session;
};

// One count of the default scales.
constexpr double kCount = 1.0 / 20320;

TEST(ScanZero, AHomedZeroLiesWhereTheMachineStoodAndIsFoundAgainAfterARestart) {
  const std::array<double, 3> firstStart{1.2, 0.7, -0.2};
  MachineFolder folder({"Axis 0 start = 1.2", "Axis 1 start = 0.7", "Axis 2 start = -0.2"});
  double reference = 0;
  {
    Program p(folder);
    const ProbeReadout before = p.reading();
    ASSERT_TRUE(before.valid) << before.text;
    const std::array<double, 3> stood{p.position(0), p.position(1), p.position(2)};
    ASSERT_TRUE(ScanZero(p.session).homeAndZeroHere());
    const AxisTable& a = p.session.axes;
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(a.homed[n]);
      EXPECT_GT(std::abs(a.homepos[n] - stood[n]), 1) << "it went to the home switch";
      EXPECT_NEAR(a.zeropos[n], stood[n], kCount);
      EXPECT_NEAR(p.position(n), stood[n], kCount);
    }
    // The reference is the reading where it stood, to the readout's step.
    EXPECT_NEAR(p.session.zero.zeroreading, val(before.text), 0.001);
    reference = p.session.zero.zeroreading;
    const auto offsets = p.session.servo.homing.readrecovery();
    ASSERT_TRUE(offsets);
    for (int n = 0; n < 3; ++n)
      EXPECT_EQ((*offsets)[n], static_cast<float>(a.zeropos[n] - a.homepos[n]));
  }

  // Switched on elsewhere: the positions now count from the new start, so
  // the corner lies at first start - new start.
  const std::array<double, 3> newStart{-0.5, 2, 0.4};
  folder.write("sim.cfg", "Axis 0 start = -0.5\r\nAxis 1 start = 2\r\nAxis 2 start = 0.4\r\n");
  Program p(folder);
  const auto offsets = p.session.servo.homing.readrecovery();
  ASSERT_TRUE(offsets);
  ASSERT_TRUE(ScanZero(p.session).restore(*offsets));
  const AxisTable& a = p.session.axes;
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(a.zeroed[n]);
    EXPECT_NEAR(a.zeropos[n], firstStart[n] - newStart[n], 4 * kCount);
    EXPECT_NEAR(p.position(n), a.zeropos[n], kCount);
    EXPECT_EQ(a.workpos[n], 0);
  }
  EXPECT_TRUE(p.session.zero.zaxiszeroed);
  // The same spot and height: the same reading, to the readout's step.
  EXPECT_NEAR(p.session.zero.zeroreading, reference, 0.0015);
}

TEST(ScanZero, AFailedHomingSetsNoZeroAndWritesNoRecoveryFile) {
  // X's switch reads open where the machine stands: X cannot be homed.
  MachineFolder folder({"Axis 1 home opens = above"});
  const struct {
    const char* what;
    std::function<bool(ScanZero&)> step;
    const char* message;
  } cases[] = {
      {"--home", [](ScanZero& z) { return z.homeAndZeroHere(); },
       "Homing failed, so the scan's corner could not be made recoverable; no scan was made."},
      {"--resume",
       [](ScanZero& z) {
         return z.restore({0.5f, 0.5f, -1, 0});
       },
       "Homing failed, so the scan's corner cannot be found again; the scan was not resumed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Program p(folder);
    p.op.expect("Axis 2(X-axis) home switch is open.").expect(c.message);
    ScanZero zero(p.session);
    EXPECT_FALSE(c.step(zero));
    p.op.verifyDone();
    EXPECT_TRUE(p.session.axes.homed[2]) << "Z was homed first";
    EXPECT_FALSE(p.session.axes.homed[0]) << "Y comes after X";
    for (int n = 0; n < 3; ++n) EXPECT_FALSE(p.session.axes.zeroed[n]);
    EXPECT_FALSE(p.session.zero.zaxiszeroed);
    EXPECT_FALSE(std::filesystem::exists(folder / "recovery.dat"));
  }
}

// Drives left off (a fault whose re-enable was declined) move nothing: a
// resumed or homed scan is refused before homing starts.
TEST(ScanZero, WithTheDrivesOffNothingIsHomedOrMoved) {
  MachineFolder folder;
  const struct {
    const char* what;
    std::function<bool(ScanZero&)> step;
    const char* message;
  } cases[] = {
      {"--home", [](ScanZero& z) { return z.homeAndZeroHere(); },
       "The drives are off, so the machine cannot be homed; no scan was made."},
      {"--resume", [](ScanZero& z) { return z.restore({0.5f, 0.5f, -1, 0}); },
       "The drives are off, so the machine cannot be homed; the scan was not resumed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Program p(folder);
    p.session.servo.controller.disableamps();
    const std::array<double, 3> stood{p.position(0), p.position(1), p.position(2)};
    p.op.expect(c.message);
    ScanZero zero(p.session);
    EXPECT_FALSE(c.step(zero));
    p.op.verifyDone();
    for (int n = 0; n < 3; ++n) {
      EXPECT_FALSE(p.session.axes.homed[n]) << n;
      EXPECT_FALSE(p.session.axes.zeroed[n]) << n;
      EXPECT_EQ(p.position(n), stood[n]) << n;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "recovery.dat"));
  }
}

// The corner moves check arrival as a jog does: a slide held short of where
// the machine stood (by an obstacle put there, through sim.cfg, once homing
// is done; by less than the chip's error limit, so its move ends as usual)
// is named with both positions and nothing is zeroed there.
TEST(ScanZero, TheMoveBackToWhereTheMachineStoodChecksArrival) {
  MachineFolder folder;
  Program p(folder);
  bool written = false;
  p.events.hooks.push_back([&] {
    if (written || !p.session.axes.homed[0]) return;
    written = true;
    folder.write("sim.cfg", "Fault obstacle axis = 0\r\nFault obstacle at = -0.05\r\n");
  });
  p.op.expect(
      "The Y axis did not reach where it stood before homing: it stands at 1.8500 in, 1.9000 in "
      "was commanded.");
  p.op.expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
  p.op.expect("The machine could not return to where it stood before homing; no scan was made.");
  EXPECT_FALSE(ScanZero(p.session).homeAndZeroHere());
  p.op.verifyDone();
  EXPECT_TRUE(written);
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(p.session.axes.zeroed[n]) << n;
  EXPECT_FALSE(p.session.zero.zaxiszeroed);
  EXPECT_FALSE(std::filesystem::exists(folder / "recovery.dat"));
}

}  // namespace
}  // namespace qv

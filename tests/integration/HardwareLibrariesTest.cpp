// The built card and probe libraries, loaded from an application folder by
// the program's loaders.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "Lm628Host.h"
#include "TempFolder.h"
#include "platform/Clock.h"
#include "probe/LoadedProbeLibrary.h"
#include "servo/LoadedCardLibrary.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// The build folder that holds the program and its built libraries.
const fs::path kBuilt = QUORVANE_APP_DIR;

// An application folder holding copies of the built libraries under the
// given names.
void install(const TempFolder& folder,
             std::initializer_list<std::pair<const char*, const char*>> files) {
  // The simulated machine's shared object is copied into every folder beside the libraries that
  // use it.
  fs::copy_file(kBuilt / "libquorvane_sim.so", folder / "libquorvane_sim.so");
  for (const auto& [from, to] : files) fs::copy_file(kBuilt / from, folder / to);
}

// Every byte is set to 0xAB so a field the library leaves unwritten stays visible, as the
// missing-library test checks with status 0xAB.
MeasurementRecord blank() {
  MeasurementRecord r;
  std::memset(&r, 0xAB, sizeof r);
  return r;
}

TEST(HardwareLibraries, CardAndProbeShareOneMachine) {
  TempFolder folder;
  // fifo.ethernet installed under the name fifo.dll sets which probe variant the loader finds.
  install(folder, {{"varnekpnp.dll", "varnekpnp.dll"}, {"fifo.ethernet", "fifo.dll"}});
  LoadedCardLibrary card(folder.path());
  ASSERT_TRUE(card.loaded()) << card.geterrstr();
  // Asked before set-up; the later tests get virtual time from sim.cfg's Time line instead.
  EXPECT_TRUE(card.requestVirtualTime());
  ASSERT_EQ(card.setupPCISERVO(), 0) << card.geterrstr();
  // Set-up writes sim.cfg with the defaults when the folder has none.
  EXPECT_TRUE(fs::exists(folder / "sim.cfg")) << "made with the defaults";
  const auto clock = card.machineClock();
  ASSERT_TRUE(clock);

  LoadedProbeLibrary probe(folder.path());
  ASSERT_TRUE(probe.loaded()) << probe.loadError();
  // FifoInit gives 1 on success; the failure tests below expect 0.
  ASSERT_EQ(probe.FifoInit(1), 1);
  MeasurementRecord before = blank();
  ASSERT_EQ(probe.FifoReadMeasurement(before), 1);
  EXPECT_EQ(before.status, 0);
  EXPECT_NEAR(before.distance, 60, 0.02);

  // Z up by 0.1 in (counts go down on Z): the probe reads 2.54 mm more.
  Lm628Host host(card);
  const double t0 = clock->monotonicSeconds();
  // initAxis returns the axis status after its reset.
  EXPECT_EQ(host.initAxis(2), 0x84);
  host.enable();
  host.loadPosition(2, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320), -2032);
  host.start(2);
  EXPECT_EQ(host.waitDone(2) & 0xB6, 0x04);
  clock->pause(0.05);
  // read32 of register 0x0A must give back the commanded target of -2032.
  EXPECT_EQ(host.read32(2, 0x0A), -2032);
  // t0 was taken before the move, so the elapsed time must exceed the pause plus 0.02 s.
  EXPECT_GT(clock->monotonicSeconds() - t0, 0.05 + 0.02) << "the move took machine time";
  MeasurementRecord after = blank();
  ASSERT_EQ(probe.FifoReadMeasurement(after), 1);
  // The Z move lengthens the probe's reading by 2.54 mm, within 0.02.
  EXPECT_NEAR(after.distance - before.distance, 2.54, 0.02);

  std::vector<MeasurementRecord> burst(10, blank());
  // A burst of 10 records, each of which must come back with status 0.
  ASSERT_EQ(probe.FifoBeginReadMeasurements(10, 0, 0, 1000, 0, 0), 1);
  ASSERT_EQ(probe.FifoGetMeasurements(burst.data(), 10), 1);
  for (const auto& r : burst) EXPECT_EQ(r.status, 0);
  card.closePCISERVO();
}

// The emergency stop pressed and released by editing sim.cfg while the
// program runs: the enable input follows within the machine's look period.
TEST(HardwareLibraries, SimCfgsFaultLinesSwitchWhileTheProgramRuns) {
  TempFolder folder;
  install(folder, {{"varnekpnp.dll", "varnekpnp.dll"}});
  folder.write("sim.cfg", "Time = virtual\r\n");
  LoadedCardLibrary card(folder.path());
  ASSERT_TRUE(card.loaded()) << card.geterrstr();
  ASSERT_EQ(card.setupPCISERVO(), 0) << card.geterrstr();
  const auto clock = card.machineClock();
  ASSERT_TRUE(clock);
  Lm628Host host(card);
  host.enable();
  EXPECT_FALSE(host.notEnabled());
  int second = 0;
  // Pressed, released and pressed again, so the enable input is shown to follow the file both
  // ways.
  for (const bool pressed : {true, false, true}) {
    SCOPED_TRACE(pressed);
    folder.write("sim.cfg", std::string("Time = virtual\r\nFault emergency stop = ") +
                                (pressed ? "True" : "False") + "\r\n");
    // Coarse file clocks: the change shows in the time as well.
    fs::last_write_time(folder / "sim.cfg",
                        fs::last_write_time(folder / "sim.cfg") + std::chrono::seconds(++second));
    // The pause must cover the machine's look period before the change can show.
    clock->pause(0.06);
    EXPECT_EQ(host.notEnabled(), pressed);
  }
  card.closePCISERVO();
}

TEST(HardwareLibraries, SimCfgBesideTheLibrarySetsTheMachineUp) {
  TempFolder folder;
  install(folder, {{"varnekpnp.dll", "varnekpnp.dll"}});
  // sim.cfg sets the reset status and the card's address; the host then addresses the card at
  // 0x300, and initAxis returns the configured status.
  folder.write("sim.cfg", "Time = virtual\r\nReset status = &HC4\r\nCard address = &H300\r\n");
  LoadedCardLibrary card(folder.path());
  ASSERT_EQ(card.setupPCISERVO(), 0) << card.geterrstr();
  Lm628Host host(card, 0x300);
  EXPECT_EQ(host.initAxis(0), 0xC4);
  // Port 0 lies below 0x300, so no chip answers and the read gives 0xFF.
  EXPECT_EQ(card.inportpci(0), 0xFF) << "nothing answers below the card's address";
}

TEST(HardwareLibraries, ParallelVariantIsFoundByDetection) {
  TempFolder folder;
  install(folder, {{"fifo.parallel", "fifo.dll"}});
  LoadedProbeLibrary probe(folder.path());
  ASSERT_TRUE(probe.loaded()) << probe.loadError();
  const std::int32_t port = probe.FifoDetect();
  EXPECT_EQ(port, 0x378);
  // 1 is not the detected port, so FifoInit fails with it and succeeds with 0x378.
  EXPECT_EQ(probe.FifoInit(1), 0);
  EXPECT_EQ(probe.FifoInit(port), 1);
  EXPECT_EQ(probe.FifoGetLensCount(), 5);
}

TEST(HardwareLibraries, MissingLibrariesFailCleanly) {
  TempFolder folder;
  LoadedCardLibrary card(folder.path());
  EXPECT_FALSE(card.loaded());
  // With neither library in the folder, each call still returns a failure value, and the errors
  // name the missing file.
  EXPECT_NE(card.setupPCISERVO(), 0);
  EXPECT_NE(card.geterrstr().find("varnekpnp.dll"), std::string::npos) << card.geterrstr();
  EXPECT_FALSE(card.machineClock());
  EXPECT_FALSE(card.requestVirtualTime());
  EXPECT_EQ(card.inportpci(0), 0xFF);
  // Writing and closing on an unloaded library are called to show that both return.
  card.outportpci(14, 4);
  card.closePCISERVO();

  LoadedProbeLibrary probe(folder.path());
  EXPECT_FALSE(probe.loaded());
  EXPECT_NE(probe.loadError().find("fifo.dll"), std::string::npos) << probe.loadError();
  EXPECT_EQ(probe.FifoDetect(), 0);
  EXPECT_EQ(probe.FifoInit(1), 0);
  MeasurementRecord r = blank();
  EXPECT_EQ(probe.FifoReadMeasurement(r), 0);
  // The record is untouched: status still holds the 0xAB fill.
  EXPECT_EQ(r.status, 0xAB);
}

TEST(HardwareLibraries, LibraryWithoutTheRoutinesFailsCleanly) {
  TempFolder folder;
  // Each library is installed under the other's name, so both load but lack the routines looked
  // up; each error names the first routine missing.
  install(folder, {{"fifo.ethernet", "varnekpnp.dll"}, {"varnekpnp.dll", "fifo.dll"}});
  LoadedCardLibrary card(folder.path());
  EXPECT_NE(card.setupPCISERVO(), 0);
  EXPECT_EQ(card.geterrstr(), "varnekpnp.dll has no routine setupPCISERVO");
  LoadedProbeLibrary probe(folder.path());
  EXPECT_EQ(probe.loadError(), "fifo.dll has no routine FifoDetect");
  EXPECT_EQ(probe.FifoInit(1), 0);
}

TEST(HardwareLibraries, BrokenSimCfgFailsTheCardWithTheReason) {
  TempFolder folder;
  install(folder, {{"varnekpnp.dll", "varnekpnp.dll"}, {"fifo.ethernet", "fifo.dll"}});
  // Written in capitals, yet the error names sim.cfg, so the lookup ignores case; the Surface
  // value is rejected.
  folder.write("SIM.CFG", "Surface = wavy\r\n");
  LoadedCardLibrary card(folder.path());
  ASSERT_TRUE(card.loaded());
  EXPECT_NE(card.setupPCISERVO(), 0);
  const std::string why = card.geterrstr();
  EXPECT_EQ(why.rfind("sim.cfg: ", 0), 0u) << why;
  EXPECT_NE(why.find("Surface"), std::string::npos) << why;
  LoadedProbeLibrary probe(folder.path());
  // The card's set-up failed and no machine exists, so the probe cannot start either.
  EXPECT_EQ(probe.FifoInit(1), 0);
  // Without a machine the library's clock still runs, so timeouts end.
  const auto clock = card.machineClock();
  ASSERT_TRUE(clock);
  const double t0 = clock->monotonicSeconds();
  clock->pause(0.01);
  EXPECT_GE(clock->monotonicSeconds() - t0, 0.01);
}

}  // namespace
}  // namespace qv::test

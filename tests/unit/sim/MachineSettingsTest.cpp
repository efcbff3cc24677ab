/*
 * Checks the simulator settings' text form. Writing the settings out and reading them back gives
 * the same text. fromText matches keys case-insensitively, keeps defaults for keys that are
 * absent, resolves file names against the folder it is given, and refuses bad values. When
 * fromText fails, it returns an empty result and puts into the error string a reason that starts
 * with "sim.cfg: " and names the setting. faultsFromText reads fault lines alone and must fail
 * with exactly the same text.
 */
#include <gtest/gtest.h>

#include "sim/MachineSettings.h"

namespace qv::sim {
namespace {

TEST(MachineSettings, DefaultTextReadsBackToTheDefaults) {
  const MachineSettings d;
  std::string error;
  const auto back = MachineSettings::fromText(d.toText(), "/app", error);
  ASSERT_TRUE(back) << error;
  // Comparing the two text forms covers every field at once, not just those checked below.
  EXPECT_EQ(back->toText(), d.toText());
  // Axis 2 counts the other way, and axis 3 has no counts per inch.
  EXPECT_EQ(back->axes[2].countsPerInch, -20320);
  EXPECT_EQ(back->axes[3].countsPerInch, 0);
  EXPECT_EQ(back->resetStatus, 0x84);
  EXPECT_EQ(back->probe.lenses.size(), 5u);
  // The written text uses CRLF line ends.
  EXPECT_NE(d.toText().find("\r\n"), std::string::npos);
}

TEST(MachineSettings, KeysIgnoreCaseAndMissingKeysKeepDefaults) {
  std::string error;
  const auto s = MachineSettings::fromText(
      "time = Virtual\r\nAXIS 2 START = -0.5\r\nLens 3 = 300, 30, 90, wide angle\r\n"
      "Surface = image\r\nSurface image = relief.png\r\nReset status = &HC4\r\n"
      "Fault obstacle axis = 1\r\nFault obstacle at = 0.25\r\nFault power off = true\r\n"
      "PROBE CLOCK = Servo\r\nprobe noise from = SPOT\r\n",
      "/app", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->time, TimeMode::Virtual);
  EXPECT_EQ(s->axes[2].start, -0.5);
  EXPECT_EQ(s->axes[0].countsPerInch, 20320);
  // A single lens line replaces the default table of five lenses rather than adding to it.
  ASSERT_EQ(s->probe.lenses.size(), 1u) << "lens lines replace the table";
  EXPECT_EQ(s->probe.lenses[0].index, 3);
  EXPECT_EQ(s->probe.lenses[0].focal, 300);
  EXPECT_EQ(s->probe.lenses[0].name, "wide angle");
  // A relative image name is resolved against the folder passed in, here "/app".
  EXPECT_EQ(s->surface.image, std::filesystem::path("/app/relief.png"));
  // &H marks a hexadecimal value.
  EXPECT_EQ(s->resetStatus, 0xC4);
  EXPECT_EQ(s->faults.obstacleAxis, 1);
  EXPECT_EQ(s->faults.obstaclePosition, 0.25);
  EXPECT_TRUE(s->faults.powerOff);
  EXPECT_TRUE(s->probe.servoClock);
  EXPECT_TRUE(s->probe.noiseBySpot);
  const MachineSettings d;
  EXPECT_FALSE(d.probe.servoClock) << "the probe on its own clock unless asked";
  EXPECT_FALSE(d.probe.noiseBySpot) << "noise drawn for each reading unless asked";
}

struct BrokenCase {
  const char* line;
  const char* named;  // what the reason must mention
};

TEST(MachineSettings, BrokenValuesAreRefusedWithTheReason) {
  const BrokenCase cases[] = {
      {"Surface = wavy", "Surface"},
      {"Time = soon", "auto, real or virtual"},
      {"Busy us = fast", "Busy us"},
      {"Reset status = &H80", "&H84 or &HC4"},
      {"Lens 3 = 250, 80, 40, f = 250", "Lens 3"},
      {"Lens 2 = 250", "Lens 2"},
      {"Axis 1 min = 20", "axis 1"},
      {"Fault power off = perhaps", "Fault power off"},
      {"Fault stuck busy axis = 4", "fault axes"},
      {"Surface = image", "Surface image"},
      {"Servo lag samples = 0.5", "Servo lag"},
      {"Probe clock = card", "own or servo"},
      {"Probe noise from = air", "reading or spot"},
      // Time settings that would stop virtual time or overflow the clock.
      {"Port access us = 0", "Port access us"},
      {"Port access us = 0.01", "Port access us"},
      {"Clock MHz = 1e999", "Clock MHz"},
      {"Clock MHz = 1e12", "Clock MHz"},
      {"Busy us = 1e999", "Busy us"},
      {"Reset us = 1e300", "Reset us"},
      {"Start time of day = 1e999", "Start time of day"},
      {"Card address = 1e20", "Card address"},
      {"Lens 1 = 1e30, 1, 2, huge", "Lens 1"},
      // Positions whose counts do not fit the chip's 32-bit registers.
      {"Axis 0 max = 1e16\r\nAxis 0 start = 1e15", "axis 0"},
      {"Axis 1 min = -200000", "axis 1"},
      {"Axis 2 home = 1e6", "axis 2"},
      {"Fault obstacle axis = 0\r\nFault obstacle at = 1e9", "Fault obstacle at"},
      {"Fault probe lost after = -2", "Fault probe lost after"},
      {"Fault probe lost after = soon", "Fault probe lost after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    // Each bad line is read alone, ended with CRLF as the settings text is.
    EXPECT_FALSE(MachineSettings::fromText(std::string(c.line) + "\r\n", "/app", error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(error.rfind("sim.cfg: ", 0), 0u) << error;
    // A broken fault line is refused the same way when the faults alone are read.
    if (std::string(c.line).rfind("Fault", 0) == 0) {
      std::string again;
      EXPECT_FALSE(MachineSettings().faultsFromText(std::string(c.line) + "\r\n", again));
      EXPECT_EQ(again, error);
    }
  }
}

}  // namespace
}  // namespace qv::sim

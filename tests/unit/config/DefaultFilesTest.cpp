/*
 * Checks the start-up's configuration defaults. With scan.cfg and control.cfg absent,
 * loadcontrolsettings asks the operator in a fixed order, writes both files byte for byte and
 * copies the chosen fifo variant over fifo.dll. loadscansettings then reads the written scanport
 * back. Files already present, in either letter case, cause no prompt and no new file.
 * selectfifolibrary is checked on its own for variants that are absent.
 */
#include <gtest/gtest.h>

#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "config/ControlSettings.h"
#include "config/DefaultFiles.h"
#include "config/ScanSettings.h"
#include "servo/AxisTable.h"

namespace qv {
namespace {

// The prompt texts must match character for character, since the scripted operator fails on any
// difference.
const char* kQuestion =
    "Click Yes if you have an ethernet based scanner (small black controller) and No if you have "
    "a parallel port scanner (larger ~6x6x8 white box)";
const char* kPortPrompt =
    "Enter the location of the parallel port in hex eg: &H03F8 - This is only important if you "
    "are using a separate PCI parallel port card. If the scanner is plugged directly into your "
    "motherboard, enter 0";

// Every recreated scan.cfg starts with these lines. Only the scanport line after them varies, and
// the file ends with one empty line.
const char* kScanCfgTail =
    "x Size = 0.3\r\ny Size = 0.3\r\nx Resolution = 0.01\r\ny Resolution = 0.01\r\n"
    "Scan speed(Max) = 650\r\nScan Hz(Max) = 700\r\nM1 Scale=20320\r\nM2 Scale=20320\r\n"
    "M3 Scale=-20320\r\nScan accel = 20\r\nRapid accel = 20\r\nhome speed = 100\r\n"
    "M1 Home Backoff=0.1\r\nM2 Home Backoff=0.1\r\nM3 Home Backoff=-0.1\r\nhome accel = 30\r\n"
    "Rapid speed = 650\r\nJog speed = 250\r\nPower Level = 10.5\r\nM4 Home Backoff=0.1\r\n"
    "M4 Scale=0\r\nScan Axis 1=X\r\nScan Axis 2=Y\r\nLens = f = 250\r\nLens number = 3\r\n"
    "Controller Address = 0\r\nM1 Backlash Comp = 0\r\nM2 Backlash Comp = 0\r\n"
    "Scan in both directions = True\r\n";

struct Recreate {
  Answer ethernet;
  std::optional<std::string> port;  // the input box's answer after No
  const char* scanportLine;
  std::int32_t scanport;
  const char* copied;  // the variant that must now be fifo.dll, or nullptr
};

TEST(DefaultFiles, MissingFilesAreRecreatedExactly) {
  // Yes skips the port box and writes 1. A typed answer is written as it stands, leading blank
  // included, and &H03F8 reads back as hex 3F8, which is 1016. A cancelled box writes an empty
  // value that reads as 0.
  const Recreate cases[] = {
      {Answer::Yes, std::nullopt, "scanport = 1\r\n", 1, "ethernet"},
      {Answer::No, " &H03F8", "scanport =  &H03F8\r\n", 1016, "parallel"},
      {Answer::No, "0", "scanport = 0\r\n", 0, "parallel"},
      {Answer::No, std::nullopt, "scanport = \r\n", 0, "parallel"},
  };
  for (const auto& c : cases) {
    // A fresh folder per case, so no file from an earlier case counts as existing.
    test::TempFolder dir;
    dir.write("fifo.ethernet", "ethernet");
    dir.write("fifo.parallel", "parallel");
    // fifo.dll starts as other text so the check below shows it was overwritten.
    dir.write("fifo.dll", "old");
    test::ScriptedOperator op;
    // Queued in the order the loader must ask: scan.cfg's notice, the scanner question, the port
    // box after No, then control.cfg's notice.
    op.expect("Bad or missing scan.cfg file. Recreating...");
    op.expect(kQuestion, Buttons::YesNo, c.ethernet);
    if (c.ethernet == Answer::No) op.expectInput(kPortPrompt, c.port);
    op.expect("Bad or missing control.cfg file. Recreating...");
    AxisTable axes;
    ControlSettings control;
    loadcontrolsettings(dir.path(), op, axes, control);
    EXPECT_EQ(dir.read("scan.cfg"), std::string(kScanCfgTail) + c.scanportLine + "\r\n");
    EXPECT_EQ(dir.read("control.cfg"),
              "PNP = y\r\nJOG DEFAULT STEP SIZE=0.1\r\nJOG CONTINUOUS DEFAULT=Y\r\n"
              "Max speed = 600\r\nMin speed = 0.1\r\nm0 gains = 150, 15, 600, 15\r\n"
              "m1 gains = 150, 15, 600, 15\r\nm2 gains = 150, 15, 600, 15\r\n"
              "m3 gains = 150, 15, 600, 15\r\n\r\n");
    EXPECT_EQ(dir.read("fifo.dll"), c.copied);
    ScanSettings s;
    // No further prompt is queued, so reading the new scan.cfg must ask nothing.
    loadscansettings(dir.path(), op, s);
    EXPECT_EQ(s.scanport, c.scanport);
  }
}

TEST(DefaultFiles, ExistingFilesAreLeftAlone) {
  // Either file is found whatever the case of its name.
  const std::pair<const char*, const char*> names[] = {{"scan.cfg", "CONTROL.CFG"},
                                                       {"SCAN.CFG", "control.cfg"}};
  for (const auto& [scanName, controlName] : names) {
    test::TempFolder dir;
    dir.write(scanName, "M1 Scale=1\r\nM2 Scale=2\r\nM3 Scale=3\r\nM4 Scale=4\r\n"
                        "Controller Address = 0\r\n");
    dir.write(controlName, "JOG DEFAULT STEP SIZE=1\r\nJOG CONTINUOUS DEFAULT=n\r\n"
                           "MAX SPEED=1\r\nMIN SPEED=0\r\nM0 GAINS=1\r\nM1 GAINS=1\r\n"
                           "M2 GAINS=1\r\nM3 GAINS=1\r\n");
    test::ScriptedOperator op;  // no prompt at all
    AxisTable axes;
    ControlSettings control;
    loadcontrolsettings(dir.path(), op, axes, control);
    // M4 Scale comes from the scan.cfg written under either letter case, which shows the file was
    // found and read.
    EXPECT_DOUBLE_EQ(axes.scale[3], 4) << scanName;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ++files;
    EXPECT_EQ(files, 2u) << scanName;  // nothing recreated beside them
  }
}

TEST(Selectfifolibrary, CopiesTheVariantOrChangesNothing) {
  test::TempFolder dir;
  selectfifolibrary(dir.path(), true);  // no variant at all: nothing happens
  EXPECT_FALSE(std::filesystem::exists(dir / "fifo.dll"));
  dir.write("fifo.dll", "old");
  // False picks fifo.parallel; without that file, fifo.dll keeps its old bytes.
  selectfifolibrary(dir.path(), false);  // variant missing: the old library stays
  EXPECT_EQ(dir.read("fifo.dll"), "old");
  dir.write("fifo.parallel", "parallel");
  selectfifolibrary(dir.path(), false);
  EXPECT_EQ(dir.read("fifo.dll"), "parallel");
}

}  // namespace
}  // namespace qv

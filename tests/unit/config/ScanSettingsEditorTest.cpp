/*
 * Exercises the scan settings dialog's rules against a scan.cfg in a temporary folder, through
 * ScanSettingsRig's operator, settings, probe and lens library. An editor is opened by load, then
 * activate. load fills the boxes from the file and checks their values, and activation is needed
 * before OK is enabled. ok() rewrites the whole file and takes the values into use, while cancel
 * and the close box put the file's lens back. The cases cover power splitting, lens choice with
 * and without a probe, warnings, a running scan and a folder that cannot be written.
 */
#include <gtest/gtest.h>

#include "ReadOnlyFolder.h"
#include "ScanSettingsRig.h"
#include "config/ScanSettingsEditor.h"

namespace qv {
namespace {

using test::ScanSettingsRig;
using test::withoutLine;

// Opens the dialog's rules as the form does: loading, then activation.
ScanSettingsEditor opened(ScanSettingsRig& rig) {
  // Without activate, okEnabled stays false and ok() refuses, as the loading case shows.
  ScanSettingsEditor e(rig.context());
  e.load();
  e.activate();
  return e;
}

TEST(ScanSettingsFields, EveryBoxOnceWithItsKeyInTheTabsOrder) {
  // Counts how often each box index appears. Each index must appear exactly once, and the Speeds
  // keys must come in this order.
  std::array<int, kSettingsBoxCount> seen{};
  for (const auto& f : settingsFields()) ++seen[f.index];
  for (int i = 0; i < kSettingsBoxCount; ++i) EXPECT_EQ(seen[i], 1) << i;
  std::vector<std::string> speeds;
  for (const auto& f : settingsFields())
    if (f.tab == SettingsTab::Speeds) speeds.push_back(f.key);
  EXPECT_EQ(speeds, (std::vector<std::string>{"Scan Hz(max)", "Scan Speed(max)", "Scan Accel",
                                              "Rapid Speed", "Rapid Accel", "Jog Speed"}));
}

TEST(ScanSettingsEditor, OkWithoutChangesOnAFreshFileWritesTheThirtyLines) {
  for (bool withProbe : {false, true}) {
    SCOPED_TRACE(withProbe ? "probe up" : "no probe");
    ScanSettingsRig rig;
    if (withProbe) rig.startProbe();
    ScanSettingsEditor e = opened(rig);
    // The file's " f = 250" is no item of the list ("F=250mm").
    EXPECT_EQ(e.selectedLens(), -1);
    // A started probe gives four lens items; without one the list is empty.
    EXPECT_EQ(e.lensItems().size(), withProbe ? 4u : 0u);
    EXPECT_EQ(e.warning(), "");
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(rig.scanCfg(), test::kFreshScanCfgAfterOk);
    EXPECT_TRUE(rig.library.activatedLenses.empty());
    // OK sets the main caption, and the lens number stays the file's 3 since no item was chosen.
    EXPECT_EQ(rig.caption, mainCaption(1));
    EXPECT_EQ(rig.settings.lensNumber, 3);
    EXPECT_FALSE(rig.newScan.newscancancel);
  }
}

TEST(ScanSettingsEditor, LoadingShowsTheFileAndItsPowerParts) {
  ScanSettingsRig rig;
  ScanSettingsEditor e(rig.context());
  e.load();
  EXPECT_EQ(e.text(0), " 0.3");  // the raw value, leading blank included
  // Power Level = 10.5 is split at the dot. The coarse part keeps the blank after the equals sign,
  // and the fine part is 5.
  EXPECT_EQ(e.text(kPowerBox), " 10");
  EXPECT_EQ(e.finepower(), "5");
  EXPECT_TRUE(e.bothDirections());
  EXPECT_EQ(e.lensText(), " f = 250");
  EXPECT_EQ(e.text(23), "");  // quiet: the file has no "M0 Backlash Comp"
  EXPECT_FALSE(e.okEnabled());
  EXPECT_FALSE(e.ok());  // not before the dialog has filled itself
  // A refused OK leaves the file untouched.
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
}

// The box is ticked unless the file says " False" (the text after the "=",
// blank included) or nothing; OK writes back what the box shows.
TEST(ScanSettingsEditor, BothDirectionsFollowsTheFileAndOkWritesItBack) {
  // For "=False" the value read is "False", with no leading blank, which is not " False". So the
  // box stays ticked and OK writes True.
  const struct {
    const char* line;
    bool ticked;
  } cases[] = {
      {"Scan in both directions = False", false},
      {"Scan in both directions = True", true},
      {"Scan in both directions =False", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string file = defaultScanCfg("1");
    const std::string was = "Scan in both directions = True";
    // Swaps the default's direction line for the case's line, in place.
    file.replace(file.find(was), was.size(), c.line);
    ScanSettingsRig rig(file);
    ScanSettingsEditor e = opened(rig);
    EXPECT_EQ(e.bothDirections(), c.ticked);
    ASSERT_TRUE(e.ok());
    const std::string written =
        std::string("Scan in both directions = ") + (c.ticked ? "True" : "False") + "\r\n";
    EXPECT_NE(rig.scanCfg().find(written), std::string::npos) << rig.scanCfg();
  }
}

TEST(ScanSettingsEditor, MissingShownKeysAreReportedAndTheLensTwice) {
  ScanSettingsRig rig(
      withoutLine(withoutLine(defaultScanCfg("1"), "Jog speed = 250"), "Lens = f = 250"));
  // Prompts are queued in the order the editor reports them: Jog Speed first, then Lens twice.
  // verifyDone fails if any was not shown.
  const std::string path = scanCfgPath(rig.folder.path());
  rig.op.expect("Config problem: " + path + " Jog Speed")
      .expect("Config problem: " + path + " Lens")
      .expect("Config problem: " + path + " Lens");
  ScanSettingsEditor e = opened(rig);
  // The box whose key is absent is left empty.
  EXPECT_EQ(e.text(17), "");
  rig.op.verifyDone();
}

// The address is written with the blanks around it removed, and an absent line or an all-blank
// value becomes 0. The line is written with no blank around the equals sign.
TEST(ScanSettingsEditor, ControllerAddressIsWrittenAsTheFileHeldIt) {
  struct Case {
    std::string file;
    std::string line;
  } cases[] = {
      {"Controller Address = 300\r\n" + defaultScanCfg("1"), "300"},
      {"controller address= d800 \r\n" + defaultScanCfg("1"), "d800"},
      {withoutLine(defaultScanCfg("1"), "Controller Address = 0"), "0"},
      {"Controller Address =   \r\n" + defaultScanCfg("1"), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScanSettingsRig rig(c.file);
    ScanSettingsEditor e = opened(rig);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(rig.written("Controller Address"), c.line);
    EXPECT_NE(rig.scanCfg().find("\r\nController Address=" + c.line + "\r\n"), std::string::npos);
  }
}

// Only the M0 and M1 backlash lines are written back. M2's 9 is dropped, and its setting is left
// at 0.
TEST(ScanSettingsEditor, BacklashLinesKeepM0AndM1AndDropM2) {
  ScanSettingsRig rig("M0 Backlash Comp = 4\r\nM1 Backlash Comp = 7\r\nM2 Backlash Comp = 9\r\n" +
                      defaultScanCfg("1"));
  ScanSettingsEditor e = opened(rig);
  ASSERT_TRUE(e.ok());
  const std::string file = rig.scanCfg();
  EXPECT_NE(file.find("\r\nM0 Backlash Comp=4\r\nM1 Backlash Comp=7\r\n"), std::string::npos);
  EXPECT_EQ(file.find("M2 Backlash"), std::string::npos);
  EXPECT_EQ(rig.settings.m1BacklashComp, 7);
  EXPECT_EQ(rig.settings.m2BacklashComp, 0);
}

// One editor is reused, so every case sets all four boxes: 2 and 3 for the resolutions, 5 for the
// rate and 4 for the speed. The resolution warning outranks the slow-scan one. 0.0003 passes where
// 0.0002 and 0.0001 warn, and text that is no number asks for no rate.
TEST(ScanSettingsEditor, WarningsFollowSpeedAndResolution) {
  const std::string slow = kSlowScanWarning;
  const std::string fine = kResolutionWarning;
  struct Case {
    const char* xres;
    const char* yres;
    const char* hz;
    const char* vmax;
    std::string warning;
  } cases[] = {
      {"0.01", "0.01", "700", "650", ""},      // 420 needed
      {"0.01", "0.01", "700", "100", slow},    // 166.7 samples a second
      {"0.01", "0.01", "700", "400", ""},      // slower than 420, still 666.7 a second
      {"0.0002", "0.01", "700", "650", fine},  // whatever the speed
      {"0.0002", "0.01", "700", "100", fine},  // replaces the speed warning
      {"0.01", "0.0001", "700", "650", fine}, {"0.0003", "0.0003", "700", "650", ""},
      {"0.01", "0.01", "abc", " 1,5", ""},  // no rate asked for: nothing needed
  };
  ScanSettingsRig rig;
  ScanSettingsEditor e = opened(rig);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xres) + " " + c.yres + " " + c.hz + " " + c.vmax);
    e.setText(2, c.xres);
    e.setText(3, c.yres);
    e.setText(5, c.hz);
    e.setText(4, c.vmax);
    EXPECT_EQ(e.warning(), c.warning);
  }
}

TEST(ScanSettingsEditor, TheFilesValuesAreCheckedWhenLoaded) {
  // Load alone, without activation, already checks the file's values.
  ScanSettingsRig rig("X Resolution = 0.0002\r\n" + defaultScanCfg("1"));
  ScanSettingsEditor e(rig.context());
  e.load();
  EXPECT_EQ(e.warning(), kResolutionWarning);
}

// OK trims both parts and joins them with a dot, and an empty fine part leaves "12.". Reading back
// splits the text at the dot, so "10.50" returns "50", not "5", and "12." returns an empty fine
// part.
TEST(ScanSettingsEditor, PowerLevelJoinsCoarseAndFine) {
  struct Case {
    const char* coarse;
    const char* fine;
    const char* line;
    const char* coarseBack;
    const char* fineBack;
  } cases[] = {
      {" 10", "5", "10.5", "10", "5"},
      {"10", "50", "10.50", "10", "50"},
      {" 10 ", " 7 ", "10.7", "10", "7"},
      {"12", "", "12.", "12", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScanSettingsRig rig;
    ScanSettingsEditor e = opened(rig);
    e.setText(kPowerBox, c.coarse);
    e.setFinePower(c.fine);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(rig.written("Power Level"), c.line);
    // A second editor rereads the written file. The coarse part has no leading blank because OK
    // writes none after the equals sign.
    ScanSettingsEditor again(rig.context());
    again.load();
    EXPECT_EQ(again.text(kPowerBox), c.coarseBack);
    EXPECT_EQ(again.finepower(), c.fineBack);
  }
}

TEST(ScanSettingsEditor, PowerWithoutFinePartShowsFineZero) {
  ScanSettingsRig rig("Power Level = 12\r\n" + defaultScanCfg("1"));
  ScanSettingsEditor e(rig.context());
  e.load();
  EXPECT_EQ(e.text(kPowerBox), " 12");
  // Without a dot, the fine part shows 0.
  EXPECT_EQ(e.finepower(), "0");
}

// A jog power of -1 means none was chosen and keeps the file's coarse " 10". A fine level of 0
// keeps the file's 5, so 12 and 0 give 12 and 5.
TEST(ScanSettingsEditor, TheJogDialogsPowerOverridesTheFile) {
  struct Case {
    double jogpower;
    int finepowerlevel;
    const char* coarse;
    const char* fine;
  } cases[] = {
      {12, 3, "12", "3"},
      {-1, 0, " 10", "5"},  // nothing chosen in the jog dialog
      {-1, 9, " 10", "9"},
      {12, 0, "12", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coarse + std::string("/") + c.fine);
    ScanSettingsRig rig;
    rig.newScan.jogpower = c.jogpower;
    rig.newScan.finepowerlevel = c.finepowerlevel;
    ScanSettingsEditor e(rig.context());
    e.load();
    EXPECT_EQ(e.text(kPowerBox), c.coarse);
    EXPECT_EQ(e.finepower(), c.fine);
  }
}

TEST(ScanSettingsEditor, TheLensListComesFromTheProbeFromLensTwo) {
  sim::MachineSettings machine;
  // Set on lenses[1], this minimum shows on the first item, whose lens number is 2, because the
  // items begin at the probe's second lens.
  machine.probe.lenses[1].minMm = 25.5f;
  // As OK writes a chosen lens: no blank after "=".
  ScanSettingsRig rig("Lens=F=100mm\r\n" + defaultScanCfg("1"), machine);
  rig.startProbe();
  ScanSettingsEditor e = opened(rig);
  EXPECT_EQ(e.lensItems(), (std::vector<std::string>{"F=100mm", "F=250mm", "F=500mm", "F=1000mm"}));
  // The file's text names the first item: it is chosen and its lens made active.
  EXPECT_EQ(e.selectedLens(), 0);
  EXPECT_EQ(e.lensData(), (std::array<std::string, 3>{"Lens Number: 2", "Min Distance: 25.5mm",
                                                      "Max Distance: 40mm"}));
  // Opening with a file text that matches an item activates that item's lens once.
  EXPECT_EQ(rig.library.activatedLenses, std::vector<int>{2});
  EXPECT_TRUE(e.okEnabled());
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(rig.written("Lens"), "F=100mm");
  EXPECT_EQ(rig.written("Lens Number"), "2");
  EXPECT_EQ(rig.settings.lensNumber, 2);
}

TEST(ScanSettingsEditor, ChoosingALensActivatesItAndOkKeepsIt) {
  ScanSettingsRig rig;
  rig.startProbe();
  ScanSettingsEditor e = opened(rig);
  e.chooseLens(2);
  EXPECT_EQ(rig.library.activatedLenses, std::vector<int>{4});
  EXPECT_EQ(e.lensData()[0], "Lens Number: 4");
  // Item 7 is past the four items and is ignored, so the earlier choice stays.
  e.chooseLens(7);  // no such item: nothing happens
  EXPECT_EQ(e.selectedLens(), 2);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(rig.written("Lens"), "F=500mm");
  EXPECT_EQ(rig.written("Lens Number"), "4");
  // OK activates nothing further.
  EXPECT_EQ(rig.library.activatedLenses, std::vector<int>{4});
}

TEST(ScanSettingsEditor, CancelAndTheCloseBoxPutTheFilesLensBack) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "close box");
    ScanSettingsRig rig;
    rig.startProbe();
    ScanSettingsEditor e = opened(rig);
    e.chooseLens(0);
    cancel ? e.cancel() : e.closeBox();
    // 2 comes from choosing item 0, and 3 is the file's lens number put back. Only Cancel sets
    // newscancancel.
    EXPECT_EQ(rig.library.activatedLenses, (std::vector<int>{2, 3}));
    EXPECT_EQ(rig.newScan.newscancancel, cancel);
    EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
  }
  // Without a lens clicked there is nothing to put back.
  ScanSettingsRig rig;
  rig.startProbe();
  ScanSettingsEditor e = opened(rig);
  e.cancel();
  EXPECT_TRUE(rig.library.activatedLenses.empty());
}

TEST(ScanSettingsEditor, WithoutAProbeTheListIsEmptyAndTheFilesLensIsKept) {
  ScanSettingsRig rig("Lens Number = 5\r\n" + defaultScanCfg("1"));
  ScanSettingsEditor e = opened(rig);
  EXPECT_TRUE(e.lensItems().empty());
  EXPECT_EQ(e.lensData(), (std::array<std::string, 3>{}));
  // Without a probe the list is empty, so this choice is ignored. OK then writes the file's lens
  // number and its trimmed lens text.
  e.chooseLens(0);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(rig.written("Lens Number"), "5");
  EXPECT_EQ(rig.written("Lens"), "f = 250");
}

TEST(ScanSettingsEditor, AFileWithoutALensNumberGetsLensOne) {
  ScanSettingsRig rig(withoutLine(defaultScanCfg("1"), "Lens number = 3"));
  ScanSettingsEditor e = opened(rig);
  ASSERT_TRUE(e.ok());
  // An absent Lens number line is written back as 1.
  EXPECT_EQ(rig.written("Lens Number"), "1");
}

TEST(ScanSettingsEditor, DuringAScanTheSettingsCanBeSeenButNotSaved) {
  ScanSettingsRig rig;
  rig.startProbe();
  rig.flags.scanning = true;
  ScanSettingsEditor e = opened(rig);
  // While a scan runs, the lens list stays empty even with a probe, and the scanning warning hides
  // the resolution warning set below.
  EXPECT_TRUE(e.lensItems().empty());
  EXPECT_EQ(e.lensData(), (std::array<std::string, 3>{"", "(N/A during scan)", ""}));
  EXPECT_EQ(e.warning(), kScanRunningWarning);
  e.setText(2, "0.0002");
  EXPECT_EQ(e.warning(), kScanRunningWarning);
  EXPECT_FALSE(e.okEnabled());
  EXPECT_FALSE(e.ok());
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
  e.cancel();
  // Cancel still flags the new scan as cancelled but activates no lens.
  EXPECT_TRUE(rig.newScan.newscancancel);
  EXPECT_TRUE(rig.library.activatedLenses.empty());
}

TEST(ScanSettingsEditor, AFileThatCannotBeReplacedStaysAsItWasAndTheReasonIsTold) {
  ScanSettingsRig rig;
  ScanSettingsEditor e = opened(rig);
  e.setText(0, "0.5");
  const std::string path = scanCfgPath(rig.folder.path());
  rig.op.expect("Could not write " + path + ": Permission denied");
  {
    // The read-only scope ends before the retry, so the same editor, still holding 0.5, can then
    // write.
    test::ReadOnlyFolder readOnly(rig.folder.path());
    EXPECT_FALSE(e.ok());
  }
  rig.op.verifyDone();
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
  EXPECT_EQ(rig.caption, "");  // nothing reloaded
  // Once the folder can be written again, OK goes through.
  EXPECT_TRUE(e.ok());
  EXPECT_EQ(rig.written("X size"), "0.5");
}

TEST(ScanSettingsEditor, OkReplacesTheFileWhateverTheCaseOfItsName) {
  ScanSettingsRig rig;
  std::filesystem::rename(rig.folder / "scan.cfg", rig.folder / "SCAN.CFG");
  ScanSettingsEditor e = opened(rig);
  ASSERT_TRUE(e.ok());
  // The file keeps its upper-case name, and no lower-case copy appears beside it.
  EXPECT_EQ(rig.folder.read("SCAN.CFG"), test::kFreshScanCfgAfterOk);
  EXPECT_FALSE(std::filesystem::exists(rig.folder / "scan.cfg"));
}

}  // namespace
}  // namespace qv

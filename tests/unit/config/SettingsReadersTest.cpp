/*
 * Tests the two settings readers against text files on disk. loadscansettings fills ScanSettings
 * from scan.cfg and returns the window caption; loadcontrolsettings fills ControlSettings and the
 * fixture's AxisTable, reading the scales and Controller Address from scan.cfg as well as
 * control.cfg. Each case rewrites both files, then calls a reader. Every problem a reader reports
 * goes to the scripted operator, which must have been told to expect it beforehand, in order;
 * verifyDone then checks that nothing further was expected.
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

// A folder with both default files; a case puts its own lines in front, and
// the first matching line wins.
class Readers : public ::testing::Test {
 protected:
  // Both files are rewritten on each call, so a case in a loop never sees the previous case's
  // lines. An empty controlFront leaves control.cfg as the plain default.
  void write(const std::string& scanFront, const std::string& controlFront = "") {
    dir.write("scan.cfg", scanFront + defaultScanCfg("1"));
    dir.write("control.cfg", controlFront + defaultControlCfg());
  }
  ScanSettings scan() {
    ScanSettings s;
    // The caption is kept in the fixture so that a test can check it after the settings.
    caption = loadscansettings(dir.path(), op, s);
    return s;
  }
  ControlSettings control() {
    ControlSettings c;
    // Besides the returned settings, this fills the fixture's axes, which the tests inspect
    // afterwards.
    loadcontrolsettings(dir.path(), op, axes, c);
    return c;
  }
  test::TempFolder dir;
  test::ScriptedOperator op;
  AxisTable axes;
  std::string caption;
};

TEST_F(Readers, DefaultFilesGiveTheDefaultValues) {
  write("");
  const ControlSettings c = control();
  const ScanSettings s = scan();
  EXPECT_FLOAT_EQ(s.xSize, 0.3f);
  EXPECT_FLOAT_EQ(s.yResolution, 0.01f);
  EXPECT_FLOAT_EQ(s.scanSpeedMax, 650);
  EXPECT_FLOAT_EQ(s.scanHzMax, 700);
  EXPECT_FLOAT_EQ(s.m3Scale, -20320);
  EXPECT_FLOAT_EQ(s.m4Scale, 0);
  EXPECT_FLOAT_EQ(s.scanAccel, 20);
  EXPECT_FLOAT_EQ(s.homeAccel, 30);
  EXPECT_FLOAT_EQ(s.m3HomeBackoff, -0.1f);
  EXPECT_FLOAT_EQ(s.powerLevel, 10.5f);
  EXPECT_EQ(s.lensNumber, 3);
  EXPECT_EQ(s.scanaxis1, 1);
  EXPECT_EQ(s.scanaxis2, 0);
  EXPECT_TRUE(s.bothDirections);
  EXPECT_EQ(s.scanport, 1);
  EXPECT_FLOAT_EQ(s.axisLayout, -1);
  EXPECT_EQ(caption, "Quorvane v" + std::to_string(1) + ".0     Ethernet Scanner");
  EXPECT_EQ(c.controllerAddress, 0);
  EXPECT_FLOAT_EQ(c.jogDefaultStepSize, 0.1f);
  EXPECT_TRUE(c.jogContinuousDefault);
  EXPECT_DOUBLE_EQ(c.maxSpeed, 600);
  EXPECT_DOUBLE_EQ(c.minSpeed, 0.1);
  EXPECT_DOUBLE_EQ(axes.velfactor[0], 454106.80832);
  EXPECT_DOUBLE_EQ(axes.accfactor[1], 154.85042163712);
  EXPECT_DOUBLE_EQ(axes.velfactor[2], -454106.80832);
  // The default file has M4 Scale=0, and with it axis 3 reads as absent.
  EXPECT_FALSE(axes.present(3));
  EXPECT_EQ(axes.gains[2], " 150, 15, 600, 15");
}

// A change to defaultScanSettings or to the default file that makes the two disagree fails here,
// field by field.
TEST_F(Readers, DefaultSettingsAreWhatAFreshFileReads) {
  write("");
  const ScanSettings file = scan();
  const ScanSettings d = defaultScanSettings();
  EXPECT_EQ(d.powerLevel, file.powerLevel);
  EXPECT_EQ(d.scanSpeedMax, file.scanSpeedMax);
  EXPECT_EQ(d.scanAccel, file.scanAccel);
  EXPECT_EQ(d.scanHzMax, file.scanHzMax);
  EXPECT_EQ(d.rapidSpeed, file.rapidSpeed);
  EXPECT_EQ(d.rapidAccel, file.rapidAccel);
  EXPECT_EQ(d.xSize, file.xSize);
  EXPECT_EQ(d.yResolution, file.yResolution);
  EXPECT_EQ(d.m3Scale, file.m3Scale);
  EXPECT_EQ(d.m3HomeBackoff, file.m3HomeBackoff);
  EXPECT_EQ(d.lensNumber, file.lensNumber);
  EXPECT_EQ(d.scanport, file.scanport);
  EXPECT_EQ(d.bothDirections, file.bothDirections);
  EXPECT_EQ(d.scanaxis1, file.scanaxis1);
  EXPECT_EQ(d.scanaxis2, file.scanaxis2);
}

TEST_F(Readers, ScanSettingLines) {
  struct Case {
    const char* line;
    bool both;
    int axis1, axis2, lens;
    std::int32_t port;
  };
  // The key must match the default file's spelling exactly, spaces around "=" included: "Scan Axis
  // 1=Z" sets axis 2, but "Scan Axis 1 = Z" is ignored and the default line wins. Axis letters map
  // as Z to 2 and A to 3, while a lowercase x is not taken. Fractions round half to even (2.5
  // gives 2, 3.5 gives 4). Ports take &h or 0x hex (&H03F8 is 1016), read 0 when empty or not a
  // number, and saturate at 2147483647.
  const Case cases[] = {
      {"Scan in both directions = False\r\n", false, 1, 0, 3, 1},
      {"Scan in both directions=False\r\n", true, 1, 0, 3, 1},
      {"Scan in both directions =\r\n", false, 1, 0, 3, 1},
      {"Scan Axis 1=Z\r\n", true, 2, 0, 3, 1},
      {"Scan Axis 1 = Z\r\n", true, 1, 0, 3, 1},
      {"Scan Axis 2=x\r\n", true, 1, 0, 3, 1},
      {"Scan Axis 1=A\r\nScan Axis 2=Z\r\n", true, 3, 2, 3, 1},
      {"Lens Number = 2.5\r\n", true, 1, 0, 2, 1},
      {"Lens Number = 3.5\r\n", true, 1, 0, 4, 1},
      {"scanport=0x378\r\n", true, 1, 0, 3, 888},
      {"scanport = 0x378\r\n", true, 1, 0, 3, 0},
      {"scanport = &h378\r\n", true, 1, 0, 3, 888},
      {"scanport = &H03F8\r\n", true, 1, 0, 3, 1016},
      {"scanport =\r\n", true, 1, 0, 3, 0},
      {"scanport = abc\r\n", true, 1, 0, 3, 0},
      {"scanport = 2.5\r\n", true, 1, 0, 3, 2},
      {"scanport = &H100000000\r\n", true, 1, 0, 3, 2147483647},
      {"scanport = 1e300\r\n", true, 1, 0, 3, 2147483647},
  };
  for (const auto& c : cases) {
    write(c.line);
    const ScanSettings s = scan();
    EXPECT_EQ(s.bothDirections, c.both) << c.line;
    EXPECT_EQ(s.scanaxis1, c.axis1) << c.line;
    EXPECT_EQ(s.scanaxis2, c.axis2) << c.line;
    EXPECT_EQ(s.lensNumber, c.lens) << c.line;
    EXPECT_EQ(s.scanport, c.port) << c.line;
    // The last 21 characters name the port type: Ethernet only for port 1, Parallel for every
    // other value.
    EXPECT_EQ(caption.substr(caption.size() - 21),
              c.port == 1 ? "     Ethernet Scanner" : "     Parallel Scanner")
        << c.line;
  }
}

TEST_F(Readers, ControlSettingLines) {
  struct Case {
    const char* scanLine;
    const char* controlLine;
    std::int16_t address;
    float step;
    bool continuous;
  };
  // The address is hex held in 16 bits, so ffff reads as -1 and d800 as -10240. Spaces inside it
  // are dropped ("3 00" is 0x300 = 768). A negative jog step is refused, and 0.1 stays.
  const Case cases[] = {
      {"Controller Address = 300\r\n", "", 768, 0.1f, true},
      {"Controller Address = ffff\r\n", "", -1, 0.1f, true},
      {"Controller Address = d800\r\n", "", -10240, 0.1f, true},
      {"Controller Address = 3 00\r\n", "", 768, 0.1f, true},
      {"", "JOG DEFAULT STEP SIZE=-2\r\n", 0, 0.1f, true},
      {"", "JOG DEFAULT STEP SIZE=0.25\r\n", 0, 0.25f, true},
      {"", "JOG CONTINUOUS DEFAULT=yes\r\n", 0, 0.1f, true},
      {"", "JOG CONTINUOUS DEFAULT=N\r\n", 0, 0.1f, false},
  };
  for (const auto& c : cases) {
    write(c.scanLine, c.controlLine);
    const ControlSettings s = control();
    EXPECT_EQ(s.controllerAddress, c.address) << c.scanLine << c.controlLine;
    EXPECT_FLOAT_EQ(s.jogDefaultStepSize, c.step) << c.scanLine << c.controlLine;
    EXPECT_EQ(s.jogContinuousDefault, c.continuous) << c.scanLine << c.controlLine;
  }
}

// The scan's options are read quietly: the default file has none of them.
TEST_F(Readers, ScanOptionLines) {
  struct Case {
    const char* controlLines;
    bool truePositions;
    bool serpentine;
    double latencyMs;
    // The default of false lets most cases leave this field out.
    bool machineEstimate = false;
  };
  // Keys match whatever their case. yes, TRUE, On and 1 all read as true; any other word, even one
  // that starts with "yes", reads as false.
  const Case cases[] = {
      {"", false, false, 0},
      {"TRUE SAMPLE POSITIONS = yes\r\n", true, false, 0},
      {"true sample positions=TRUE\r\nSERPENTINE SCAN = On\r\n", true, true, 0},
      {"TRUE SAMPLE POSITIONS = 1\r\nSERPENTINE SCAN = no\r\n", true, false, 0},
      {"TRUE SAMPLE POSITIONS = yesterday\r\nSERPENTINE SCAN = 0\r\n", false, false, 0},
      {"PROBE LATENCY MS = 0.352\r\n", false, false, 0.352},
      {"PROBE LATENCY MS = \r\n", false, false, 0},
      {"MACHINE TIME ESTIMATE = yes\r\n", false, false, 0, true},
      {"Machine Time Estimate = off\r\n", false, false, 0, false},
  };
  for (const auto& c : cases) {
    write("", c.controlLines);
    const ScanOptions o = control().scanOptions;
    EXPECT_EQ(o.truePositions, c.truePositions) << c.controlLines;
    EXPECT_EQ(o.serpentine, c.serpentine) << c.controlLines;
    EXPECT_DOUBLE_EQ(o.latencyMs, c.latencyMs) << c.controlLines;
    EXPECT_EQ(o.machineEstimate, c.machineEstimate) << c.controlLines;
  }
  // No message was expected, so any report from reading these optional keys fails the test.
  op.verifyDone();
}

TEST_F(Readers, OutOfRangeValuesAreReportedAndKeptSafe) {
  // A lag cannot be negative; one of a second or more is a typing error.
  for (const char* line : {"PROBE LATENCY MS = -0.5\r\n", "PROBE LATENCY MS = 1000\r\n"}) {
    write("", line);
    // The expectation is set before the read because the message arrives during it.
    op.expect("Config problem: " + controlCfgPath(dir.path()) + " PROBE LATENCY MS");
    EXPECT_EQ(control().scanOptions.latencyMs, 0) << line;
    op.verifyDone();
  }
  // Five or more hexadecimal digits cannot be a card address: reported, card
  // left closed (nine digits must not wrap round to a small address).
  for (const char* line :
       {"Controller Address = 12345\r\n", "Controller Address = 100000300\r\n",
        "Controller Address = 100000000\r\n"}) {
    write(line);
    op.expect("Config problem: " + scanCfgPath(dir.path()) + " Controller Address");
    // Before the -1 was added, an address was taken from only its low digits; 100000300 must not
    // become 0x300.
    EXPECT_EQ(control().controllerAddress, -1) << line;
    op.verifyDone();
  }
  // The probe takes the lens index as a byte.
  struct Lens {
    const char* line;
    int lens;
  };
  // Each value is both reported and clamped into 0..255, even 1e300.
  for (const Lens& c : {Lens{"Lens Number = 300\r\n", 255}, Lens{"Lens Number = 1e300\r\n", 255},
                        Lens{"Lens Number = -2\r\n", 0}}) {
    write(c.line);
    op.expect("Config problem: " + scanCfgPath(dir.path()) + " Lens Number");
    EXPECT_EQ(scan().lensNumber, c.lens) << c.line;
    op.verifyDone();
  }
}

TEST_F(Readers, MissingScaleIsReportedByBothReaders) {
  std::string text = defaultScanCfg("1");
  // The 12 characters are the whole line, CR LF included, so the key vanishes from the file.
  text.erase(text.find("M4 Scale=0\r\n"), 12);
  dir.write("scan.cfg", text);
  dir.write("control.cfg", defaultControlCfg());
  const std::string problem = "Config problem: " + scanCfgPath(dir.path()) + " M4 Scale";
  // Each reader reads M4 Scale, so each reports its absence once; the same message is therefore
  // expected twice, once before each call.
  op.expect(problem);
  control();
  op.expect(problem);
  const ScanSettings s = scan();
  EXPECT_FLOAT_EQ(s.m4Scale, 0);
  EXPECT_FALSE(axes.present(3));
}

TEST_F(Readers, EveryMissingKeyIsReportedInOrderAndReadsEmpty) {
  // Blank and space-only lines hold no key. The control file holds only a key that no reader here
  // asks for.
  dir.write("scan.cfg", "\r\n   \r\n");
  dir.write("control.cfg", "PNP = y\r\n");
  const std::string scanPath = scanCfgPath(dir.path());
  const std::string controlPath = controlCfgPath(dir.path());
  // The control reader reports the keys it takes from scan.cfg first, then its own. The scan
  // options are absent yet not reported, because they are read quietly.
  for (const char* k : {"M1 Scale", "M2 Scale", "M3 Scale", "M4 Scale", "Controller Address"})
    op.expect("Config problem: " + scanPath + " " + k);
  for (const char* k : {"JOG DEFAULT STEP SIZE", "JOG CONTINUOUS DEFAULT", "MAX SPEED",
                        "MIN SPEED", "M0 GAINS", "M1 GAINS", "M2 GAINS", "M3 GAINS"})
    op.expect("Config problem: " + controlPath + " " + k);
  const ControlSettings c = control();
  // A missing value reads as empty: address 0, continuous false, gains "", and every axis absent.
  // The step stays at 0.1.
  EXPECT_EQ(c.controllerAddress, 0);
  EXPECT_FLOAT_EQ(c.jogDefaultStepSize, 0.1f);
  EXPECT_FALSE(c.jogContinuousDefault);
  EXPECT_EQ(axes.gains[0], "");
  for (int n = 0; n < kAxisCount; ++n) EXPECT_FALSE(axes.present(n));
  op.verifyDone();

  // Scan in both directions is missing too, but it is not in the list: it is read without a
  // report, and it comes out false.
  for (const char* k :
       {"M1 Scale", "M2 Scale", "M3 Scale", "M4 Scale", "Rapid speed", "Scan speed(max)",
        "Scan hz(max)", "Power Level", "Rapid accel", "scan accel", "Jog speed", "X Size",
        "Y Size", "X Resolution", "Y Resolution", "home speed", "home accel", "M1 Home Backoff",
        "M2 Home Backoff", "M3 Home Backoff", "M4 Home Backoff", "Lens Number", "scanport",
        "Scan Axis 1", "Scan Axis 2"})
    op.expect("Config problem: " + scanPath + " " + k);
  const ScanSettings s = scan();
  EXPECT_EQ(s.scanport, 0);
  EXPECT_FALSE(s.bothDirections);
  // Scan Axis 1 keeps 1 even though its key is reported missing.
  EXPECT_EQ(s.scanaxis1, 1);
  EXPECT_EQ(s.scanaxis2, 0);
}

}  // namespace
}  // namespace qv

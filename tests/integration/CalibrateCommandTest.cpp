// quorvane-cli calibrate and the scan's placing options, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRun.h"
#include "TempFolder.h"
#include "text/NumberText.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// The copied program inside the application folder, so each run uses that folder's libraries and
// configuration files.
std::string cli(const TempFolder& app) { return (app / "quorvane-cli").string(); }

// The relief's middle under the machine's start: its engraving crosses the stroke.
constexpr char kOverTheRelief[] = "Surface y = -0.15\r\n";

TEST(CalibrateCommand, FindsTheLagAndNamesTheSetting) {
  TempFolder app, out;
  copyProgram(app.path());
  app.write("sim.cfg", kOverTheRelief);
  // Exit 0 must come first; standard error is shown on failure because it carries the reason
  // calibration refused.
  ASSERT_EQ(run(cli(app) + " calibrate --app-dir " + app.path().string(), out), 0)
      << out.read("stderr.txt");
  const std::string text = out.read("stdout.txt");
  const std::string key = "PROBE LATENCY MS = ";
  // The setting line is found by its key, and the text after the key is handed to val, which reads
  // the number there.
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos) << text;
  // The simulated motors run one sample (2048 / 6 MHz) behind the chip.
  EXPECT_NEAR(val(text.substr(at + key.size())), 2048 / 6.0e3, 0.05 * 2048 / 6.0e3) << text;
  EXPECT_NE(text.find("Latency: "), std::string::npos) << text;
  // No --pairs is given, so the summary must report 8 pairs.
  EXPECT_NE(text.find(" 8 pairs)"), std::string::npos) << text;
}

TEST(CalibrateCommand, RefusesWhatCannotGiveALag) {
  struct Case {
    const char* name;
    const char* simCfg;
    const char* arguments;
    int code;
    const char* message;
  };
  // Exit codes split refusals in two: 1 where the machine cannot give a lag (a flat surface, a
  // silent probe), 2 where the command line itself is wrong (--pairs 0 lies outside 1 to 100,
  // --fast is unknown).
  const Case cases[] = {
      {"flat", "Surface = flat\r\n", "", 1, "The surface under the stroke is flat"},
      {"no probe", "Fault probe silent = True\r\n", "", 1, "The probe is not ready"},
      {"pairs", kOverTheRelief, " --pairs 0", 2, "--pairs takes a whole number from 1 to 100"},
      {"argument", kOverTheRelief, " --fast", 2, "unexpected argument \"--fast\""},
  };
  for (const Case& c : cases) {
    // Fresh folders for each case, so one case's sim.cfg or output cannot carry into the next.
    TempFolder app, out;
    copyProgram(app.path());
    app.write("sim.cfg", c.simCfg);
    EXPECT_EQ(run(cli(app) + " calibrate --app-dir " + app.path().string() + c.arguments, out),
              c.code)
        << c.name;
    EXPECT_NE(out.read("stderr.txt").find(c.message), std::string::npos)
        << c.name << ": " << out.read("stderr.txt");
    // A refusal prints nothing on standard output, so no setting line appears.
    EXPECT_EQ(out.read("stdout.txt"), "") << c.name;
  }
}

// The command line's options win over control.cfg's: the same scan either way.
TEST(ScanCommandOptions, TheCommandLineWinsOverControlCfg) {
  struct Case {
    const char* name;
    const char* controlLines;
    const char* arguments;
  };
  // Three ways of asking for the same serpentine scan at 0.35 ms; in "both", control.cfg's 4 ms
  // must lose to --latency-ms=0.35, which also shows that the "=" form is accepted.
  const Case cases[] = {
      {"command line", "", " --serpentine --latency-ms 0.35"},
      {"control.cfg", "SERPENTINE SCAN = yes\r\nPROBE LATENCY MS = 0.35\r\n", ""},
      {"both", "SERPENTINE SCAN = yes\r\nPROBE LATENCY MS = 4\r\n", " --latency-ms=0.35"},
  };
  // Holds the first case's data file; each later case must match it byte for byte.
  std::string first;
  for (const Case& c : cases) {
    TempFolder app, out;
    copyProgram(app.path());
    // settings runs first so that control.cfg exists to be read and extended.
    ASSERT_EQ(run(cli(app) + " settings --app-dir " + app.path().string(), out), 0);
    // The case's lines are put before the file's existing text.
    app.write("control.cfg", c.controlLines + app.read("control.cfg"));
    const std::string dat = (out / "a.dat").string();
    ASSERT_EQ(run(cli(app) + " scan " + dat + " --app-dir " + app.path().string() + c.arguments,
                  out),
              0)
        << c.name << out.read("stderr.txt");
    // Serpentine strokes leave out the return moves: 28 s of machine time, not 53.
    EXPECT_NE(out.read("stdout.txt").find("Machine time: 28.0 seconds"), std::string::npos)
        << c.name << out.read("stdout.txt");
    if (first.empty()) first = out.read("a.dat");
    EXPECT_EQ(out.read("a.dat"), first) << c.name;
  }
}

TEST(ScanCommandOptions, ABadLatencyIsRefusedBeforeAnythingStarts) {
  // A negative value, text, a value past 999 and an empty value; each must exit 2 with the same
  // message.
  for (const char* latency : {"-1", "abc", "1000", ""}) {
    TempFolder app, out;
    copyProgram(app.path());
    EXPECT_EQ(run(cli(app) + " scan " + (out / "a.dat").string() + " --app-dir " +
                      app.path().string() + " --latency-ms=" + latency,
                  out),
              2)
        << latency;
    EXPECT_NE(out.read("stderr.txt").find("--latency-ms takes milliseconds from 0 to 999"),
              std::string::npos)
        << latency << out.read("stderr.txt");
    EXPECT_FALSE(fs::exists(out / "a.dat"));
    // copyProgram leaves scan.cfg out, so its absence shows no step that writes it ran.
    EXPECT_FALSE(fs::exists(app / "scan.cfg")) << "nothing started";
  }
}

}  // namespace
}  // namespace qv::test

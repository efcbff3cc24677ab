// quorvane-cli scan, run as a user runs it, on the simulated machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CliRun.h"
#include "TempFolder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// quorvane-cli scan of <out>/a.dat with the application folder `app`, then `more`.
int scanToA(const TempFolder& app, const TempFolder& out, const std::string& more = "") {
  return run((app / "quorvane-cli").string() + " scan " + (out / "a.dat").string() +
                 " --app-dir " + app.path().string() + more,
             out);
}

TEST(ScanCommand, ScansAFreshFolderAndWritesTheExports) {
  TempFolder app, out;
  copyProgram(app.path());
  const fs::path cli = app / "quorvane-cli";
  const std::string dat = (out / "scan.dat").string(), stl = (out / "scan.stl").string(),
                    doc = (out / "scan.doc").string(), ply = (out / "scan.ply").string();
  const int code = run(cli.string() + " scan " + dat + " --app-dir " + app.path().string() +
                           " --export " + stl + " --export=" + doc + " --export " + ply,
                       out);
  const std::string stdoutText = out.read("stdout.txt"), stderrText = out.read("stderr.txt");
  ASSERT_EQ(code, 0) << stdoutText << stderrText;
  EXPECT_NE(stdoutText.find("Wrote " + dat + " (30 rows of 31 heights)"), std::string::npos)
      << stdoutText;
  EXPECT_NE(stdoutText.find("Wrote " + stl), std::string::npos);
  EXPECT_NE(stdoutText.find("Wrote " + doc), std::string::npos);
  EXPECT_NE(stdoutText.find("Wrote " + ply), std::string::npos);
  EXPECT_NE(stdoutText.find("Machine time: "), std::string::npos);
  EXPECT_NE(stdoutText.find("(estimated 74 seconds)"), std::string::npos) << stdoutText;
  EXPECT_NE(stderrText.find("Scan Info:"), std::string::npos) << stderrText;
  EXPECT_NE(stderrText.find("Scan Completed"), std::string::npos) << stderrText;
  EXPECT_NE(stderrText.find("Progress 100%"), std::string::npos) << stderrText;

  // The exports are those that `quorvane-cli export` makes of the data file.
  const std::string again = (out / "again.stl").string();
  ASSERT_EQ(run(cli.string() + " export " + dat + " " + again, out), 0) << out.read("stderr.txt");
  EXPECT_EQ(readFile(stl), readFile(again));
}

TEST(ScanCommand, RefusesToScanWithoutAValidZReference) {
  TempFolder app, out;
  copyProgram(app.path());
  // The table lies three inches below the probe's range.
  app.write("sim.cfg", "Surface = flat\r\nSurface low = -3\r\n");
  const int code = scanToA(app, out);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(fs::exists(out / "a.dat"));
  EXPECT_NE(out.read("stderr.txt").find("The probe shows no valid reading ("), std::string::npos)
      << out.read("stderr.txt");
}

TEST(ScanCommand, WithoutAProbeReportsTheFailureAndNoScanTime) {
  TempFolder app, out;
  copyProgram(app.path());
  app.write("sim.cfg", "Fault probe silent = True\r\n");
  const int code = scanToA(app, out);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(fs::exists(out / "a.dat"));
  const std::string err = out.read("stderr.txt");
  EXPECT_NE(err.find("Could not Auto-detect laser controller."), std::string::npos) << err;
  EXPECT_NE(err.find("Measurement failed"), std::string::npos) << err;
  EXPECT_EQ(out.read("stdout.txt").find("Machine time"), std::string::npos) << out.read("stdout.txt");
}

TEST(ScanCommand, ARescanThatFailsBeforeItsFirstRowKeepsTheOldFile) {
  TempFolder app, out;
  copyProgram(app.path());
  app.write("sim.cfg", "Fault emergency stop = True\r\n");
  const std::string older = "0.3000\r\n0.3000\r\n0.0100\r\n0.0100\r\n1\r\n1\r\n0.5000\r\n";
  out.write("a.dat", older);
  const int code = scanToA(app, out);
  EXPECT_EQ(code, 1) << out.read("stderr.txt");
  EXPECT_EQ(out.read("a.dat"), older);
  for (const auto& e : fs::directory_iterator(out.path()))
    EXPECT_EQ(e.path().filename().string().rfind("a.dat.", 0), std::string::npos)
        << "left behind: " << e.path();
}

TEST(ScanCommand, RefusesUnknownExportsBeforeScanning) {
  TempFolder app, out;
  copyProgram(app.path());
  const int code = scanToA(app, out, " --export " + (out / "a.jpg").string());
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(fs::exists(out / "a.dat"));
  EXPECT_NE(out.read("stderr.txt").find("does not end in .raw, .dxf, .bmp, .stl or .doc"),
            std::string::npos);
}

}  // namespace
}  // namespace qv::test

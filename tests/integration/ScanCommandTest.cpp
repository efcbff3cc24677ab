// quorvane-cli scan, run as a user runs it, on the simulated machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TempFolder.h"
#include "config/DefaultFiles.h"
#include "data/ResumeRecord.h"
#include "data/ScanFileReader.h"
#include "platform/FileLock.h"
#include "platform/SilentOperator.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// quorvane-cli scan of <out>/a.dat with the application folder `app`, then `more`.
int scanToA(const TempFolder& app, const TempFolder& out, const std::string& more = "") {
  return run((app / "quorvane-cli").string() + " scan " + (out / "a.dat").string() + " --app-dir " +
                 app.path().string() + more,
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
  EXPECT_EQ(out.read("stdout.txt").find("Machine time"), std::string::npos)
      << out.read("stdout.txt");
}

// A fifo.dll without the probe's routines (here the card library in its
// place, whichever variant set-up picks) is named with the first routine it
// lacks.
TEST(ScanCommand, AProbeLibraryWithoutItsRoutinesIsNamed) {
  TempFolder app, out;
  copyProgram(app.path());
  for (const char* variant : {"fifo.parallel", "fifo.ethernet"})
    fs::copy_file(app / "varnekpnp.dll", app / variant, fs::copy_options::overwrite_existing);
  const int code = scanToA(app, out);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(fs::exists(out / "a.dat"));
  const std::string err = out.read("stderr.txt");
  EXPECT_NE(err.find("Could not Auto-detect laser controller.  Make sure it is powered and "
                     "connected.\r\nfifo.dll has no routine FifoDetect"),
            std::string::npos)
      << err;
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

// A second program scanning into a data file being written is refused at
// its start, whichever name leads it there; the lock goes with its holder.
TEST(ScanCommand, OneScanWritesADataFileAtATime) {
  TempFolder app, out;
  copyProgram(app.path());
  const std::string older = "0.3000\r\n0.3000\r\n0.0100\r\n0.0100\r\n1\r\n1\r\n0.5000\r\n";
  out.write("a.dat", older);
  fs::create_symlink(out / "a.dat", out / "link.dat");
  {
    const auto held = FileLock::take(out / "link.dat");
    ASSERT_TRUE(held);
    EXPECT_EQ(scanToA(app, out), 1);
    EXPECT_EQ(out.read("stderr.txt"),
              (out / "a.dat").string() +
                  " is being written by another scan; wait until it ends or choose another "
                  "file. No scan was made.\n");
    EXPECT_EQ(out.read("a.dat"), older);
  }
  EXPECT_EQ(scanToA(app, out), 0) << out.read("stderr.txt");
}

// A Y slide held by an obstacle between rows 5 and 6 ends its row steps as
// if it had arrived; the scan stops there with the axis named and keeps only
// the rows measured where they belong.
TEST(ScanCommand, AStalledYAxisStopsTheScanAtTheRowItDidNotReach) {
  TempFolder app, out;
  copyProgram(app.path());
  fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
  std::string cfg = defaultScanCfg("1");
  cfg.replace(cfg.find("x Size = 0.3"), 12, "x Size = 0.1");
  cfg.replace(cfg.find("y Size = 0.3"), 12, "y Size = 0.2");
  app.write("scan.cfg", cfg);
  app.write("control.cfg", defaultControlCfg());
  app.write("sim.cfg", "Fault obstacle axis = 0\r\nFault obstacle at = -0.055\r\n");
  const int code = scanToA(app, out);
  const std::string err = out.read("stderr.txt");
  EXPECT_EQ(code, 1) << err;
  EXPECT_NE(err.find("The Y axis did not reach row 6: it stands at -0.0550 in, -0.0600 in was "
                     "commanded. The scan was stopped; the rows before it are kept."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Scan Interrupted"), std::string::npos) << err;
  // Rows 0 to 5 (down to -0.05), 11 heights each, after the six header lines.
  ASSERT_EQ(run((app / "quorvane-cli").string() + " info " + (out / "a.dat").string(), out), 0);
  EXPECT_NE(out.read("stdout.txt").find("rows = 6 of 20"), std::string::npos)
      << out.read("stdout.txt");
}

// sim.cfg loses the probe after the warm-up stroke and rows 0 to 3: the scan
// stops in words at row 4, exits 1 and keeps rows 0 to 3.
TEST(ScanCommand, AProbeLostMidScanStopsTheScanAndKeepsTheRowsBefore) {
  TempFolder app, out;
  copyProgram(app.path());
  fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
  app.write("scan.cfg", defaultScanCfg("1"));
  app.write("control.cfg", defaultControlCfg());
  app.write("sim.cfg", "Fault probe lost after = 5\r\n");
  const int code = scanToA(app, out);
  const std::string err = out.read("stderr.txt");
  EXPECT_EQ(code, 1) << err;
  EXPECT_NE(err.find("The probe stopped answering during row 4: none of its measurements "
                     "arrived. Check the probe's power and cable. The scan was stopped; the rows "
                     "before it are kept."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Scan Interrupted"), std::string::npos) << err;
  ASSERT_EQ(run((app / "quorvane-cli").string() + " info " + (out / "a.dat").string(), out), 0);
  const std::string info = out.read("stdout.txt");
  EXPECT_NE(info.find("rows = 4 of 30"), std::string::npos) << info;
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

// Settings that leave nothing to scan are refused with one sentence before
// the machine is homed: no data file, no resume record, no recovery.dat, no
// "Wrote". A tab beside "=" or a comma keep their described reading (the
// key is not found, the number stops at the comma) and end here too.
TEST(ScanCommand, RefusesAScanWithNothingToScanBeforeAnythingMoves) {
  const struct {
    const char* line;  // replaces the line of the default scan.cfg with the same key
    const char* said;
  } cases[] = {
      {"y Size = 0", "\"Y Size\" must be at least one \"Y Resolution\" step"},
      {"x Size =", "\"X Size\" must be at least one \"X Resolution\" step"},
      {"x Size = nan", "\"X Size\" must be at least one \"X Resolution\" step"},
      {"y Size = 0.005", "\"Y Size\" must be at least one \"Y Resolution\" step"},
      {"x Size\t= 0.3", "\"X Size\" must be at least one \"X Resolution\" step"},
      {"x Size = 0,5", "\"X Size\" must be at least one \"X Resolution\" step"},
      {"M2 Scale = 0", "\"M2 Scale\" is 0 (no motor), but \"Scan Axis 1\" moves that motor"},
  };
  for (const auto& c : cases) {
    TempFolder app, out;
    copyProgram(app.path());
    fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
    std::string cfg = defaultScanCfg("1");
    const std::string key = std::string(c.line).substr(0, 6);
    const size_t at = cfg.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    cfg.replace(at, cfg.find("\r\n", at) - at, c.line);
    app.write("scan.cfg", cfg);
    app.write("control.cfg", defaultControlCfg());
    EXPECT_EQ(scanToA(app, out, " --home"), 1) << c.line;
    const std::string err = out.read("stderr.txt");
    EXPECT_NE(err.find(std::string("The scan cannot start: the setting ") + c.said), std::string::npos)
        << c.line << ": " << err;
    EXPECT_EQ(out.read("stdout.txt"), "") << c.line;
    EXPECT_FALSE(fs::exists(out / "a.dat")) << c.line;
    EXPECT_FALSE(fs::exists(out / "a.dat.resume")) << c.line;
    EXPECT_FALSE(fs::exists(app / "recovery.dat")) << c.line << ": homed";
  }
}

// Configuration files: one beginning with a byte order mark reads as
// without it; what stands in a file's place and is not a file is refused
// with its reason and never waited on; the scan then has nothing to scan.
TEST(ScanCommand, ConfigurationFilesThatAreNoFilesAreRefusedWithTheirReason) {
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    int code;
    const char* said;  // on standard error
  } cases[] = {
      {"scan.cfg with a byte order mark",
       [](const TempFolder& app) { app.write("scan.cfg", "\xEF\xBB\xBF" + defaultScanCfg("1")); },
       0, "Scan Completed"},
      {"scan.cfg a named pipe",
       [](const TempFolder& app) { ASSERT_EQ(mkfifo((app / "scan.cfg").c_str(), 0600), 0); }, 1,
       "scan.cfg is a named pipe, not a file"},
      // Its keys read as empty, as missing keys do (the simulated machine
      // scans without gains); the lookup's name for it is CONTROL.CFG.
      {"control.cfg a link to /dev/zero",
       [](const TempFolder& app) {
         fs::remove(app / "control.cfg");
         fs::create_symlink("/dev/zero", app / "control.cfg");
       },
       0, "CONTROL.CFG is a device, not a file"},
      {"sim.cfg a named pipe",
       [](const TempFolder& app) { ASSERT_EQ(mkfifo((app / "sim.cfg").c_str(), 0600), 0); }, 1,
       "Failed to open PCI PNP: sim.cfg is a named pipe, not a file"},
      {"sim.cfg a folder", [](const TempFolder& app) { fs::create_directory(app / "sim.cfg"); }, 1,
       "Failed to open PCI PNP: sim.cfg is a folder, not a file"},
  };
  for (const auto& c : cases) {
    TempFolder app, out;
    copyProgram(app.path());
    fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
    app.write("control.cfg", defaultControlCfg());
    c.make(app);
    if (!fs::exists(fs::symlink_status(app / "scan.cfg"))) app.write("scan.cfg", defaultScanCfg("1"));
    EXPECT_EQ(scanToA(app, out), c.code) << c.what << ": " << out.read("stderr.txt");
    EXPECT_NE(out.read("stderr.txt").find(c.said), std::string::npos)
        << c.what << ": " << out.read("stderr.txt");
    EXPECT_EQ(fs::exists(out / "a.dat"), c.code == 0) << c.what;
  }
}

// The hardware libraries are loaded only from a folder, and as files, that
// no one but the user can write; the simulated machine's shared object only
// from beside the library that uses it, whatever LD_LIBRARY_PATH says.
TEST(ScanCommand, LibrariesOthersCouldHaveChangedAreNotLoaded) {
  const struct {
    const char* what;
    std::function<std::string(const TempFolder& app)> make;  // gives the command's prefix
    int code;
    std::function<std::string(const TempFolder& app)> said;
  } cases[] = {
      {"application folder 0777",
       [](const TempFolder& app) {
         fs::permissions(app.path(), fs::perms::all);
         return "";
       },
       1,
       [](const TempFolder& app) {
         return "Failed to open PCI PNP: varnekpnp.dll was not loaded: the folder " +
                app.path().string() + " can be written by every user (mode 0777), who could put " +
                "other code in its place; run chmod go-w " + app.path().string() + ".";
       }},
      {"probe library 0666",
       [](const TempFolder& app) {
         fs::permissions(app / "fifo.dll", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write);
         return "";
       },
       1,
       [](const TempFolder& app) {
         return "fifo.dll was not loaded: the library " + (app / "fifo.dll").string() +
                " can be written by every user (mode 0666)";
       }},
      {"another libquorvane_sim.so on LD_LIBRARY_PATH",
       [](const TempFolder& app) {
         // A valid library without the machine's routines: taken instead of
         // the one beside the card library, it would make the load fail.
         fs::create_directory(app / "elsewhere");
         fs::copy_file(fs::path(QUORVANE_APP_DIR) / "pci" / "varnekpnp.dll",
                       app / "elsewhere" / "libquorvane_sim.so");
         return "LD_LIBRARY_PATH=" + (app / "elsewhere").string() + " ";
       },
       0, [](const TempFolder&) { return std::string("Scan Completed"); }},
      {"libquorvane_sim.so missing beside the card library, a copy on LD_LIBRARY_PATH",
       [](const TempFolder& app) {
         fs::create_directory(app / "elsewhere");
         fs::rename(app / "libquorvane_sim.so", app / "elsewhere" / "libquorvane_sim.so");
         return "LD_LIBRARY_PATH=" + (app / "elsewhere").string() + " ";
       },
       1,
       [](const TempFolder& app) {
         return "Failed to open PCI PNP: varnekpnp.dll was not loaded: it needs "
                "libquorvane_sim.so beside it in " +
                app.path().string() + ", and there is none there";
       }},
  };
  for (const auto& c : cases) {
    TempFolder app, out;
    copyProgram(app.path());
    fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
    app.write("scan.cfg", defaultScanCfg("1"));
    app.write("control.cfg", defaultControlCfg());
    const std::string prefix = c.make(app);
    const int code = run(prefix + (app / "quorvane-cli").string() + " scan " +
                             (out / "a.dat").string() + " --app-dir " + app.path().string(),
                         out);
    EXPECT_EQ(code, c.code) << c.what << ": " << out.read("stderr.txt");
    EXPECT_NE(out.read("stderr.txt").find(c.said(app)), std::string::npos)
        << c.what << ": " << out.read("stderr.txt");
  }
}

// The lines of a scan data file, without their CR LF; the text after the last
// line end comes last (empty for a whole file).
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  lines.push_back(text.substr(at));
  return lines;
}

// The first n lines, each with its CR LF.
std::string firstLines(const std::vector<std::string>& lines, size_t n) {
  std::string text;
  for (size_t k = 0; k < n; ++k) text += lines[k] + "\r\n";
  return text;
}

// Files beside a.dat that a scan left behind (its temporaries; not its
// resume record).
std::vector<std::string> leftBehind(const TempFolder& out) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(out.path()))
    if (e.path().filename().string().rfind("a.dat.", 0) == 0 &&
        e.path().filename() != "a.dat.resume")
      names.push_back(e.path().string());
  return names;
}

// Resuming: one scan made with --home (30 rows of 31 heights over the
// demonstration relief), its data file cut as an interruption leaves it, then
// resumed by a new run of the program on a machine switched on elsewhere.
class ScanResumeCommand : public ::testing::Test {
 protected:
  static constexpr size_t kHeader = 6;
  static constexpr size_t kCols = 31;

  static void SetUpTestSuite() {
    TempFolder app, out;
    configure(app);
    ASSERT_EQ(scanToA(app, out, " --home"), 0) << out.read("stderr.txt");
    full_ = out.read("a.dat");
    recovery_ = app.read("recovery.dat");
    const auto record = readResumeRecord(out / "a.dat.resume");
    ASSERT_TRUE(record);
    record_ = *record;
  }

  // The record as the scan left it after `rows` rows that end `kept`, with
  // the zero given or the scan's own.
  static std::string recordOf(const std::string& kept, int rows,
                              std::optional<std::array<float, 4>> zero = std::nullopt) {
    ResumeRecord r = record_;
    r.rows = rows;
    r.bytes = kept.size();
    ByteCheck check;
    check.add(kept.data(), kept.size());
    r.check = check.value();
    if (zero) r.zero = *zero;
    TempFolder dir;
    std::string error;
    EXPECT_TRUE(writeResumeRecord(dir / "r", r, error)) << error;
    return dir.read("r");
  }

  // The program with the default configuration (the ethernet probe).
  static void configure(const TempFolder& app) {
    copyProgram(app.path());
    fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
    app.write("scan.cfg", defaultScanCfg("1"));
    app.write("control.cfg", defaultControlCfg());
  }

  // The program with the scan's configuration, recovery.dat as given, and a
  // machine whose axes stand away from the scan's corner at power-up, so
  // that only the homed zero brings the probe back to it.
  static void prepare(const TempFolder& app, const std::optional<std::string>& recovery,
                      const std::string& simLines = "") {
    configure(app);
    if (recovery) app.write("recovery.dat", *recovery);
    app.write("sim.cfg",
              "Axis 0 start = -0.4\r\nAxis 1 start = 0.7\r\nAxis 2 start = 0.3\r\n" + simLines);
  }
  // The file as a scan interrupted after its row 6 leaves it.
  static std::string interrupted() { return firstLines(linesOf(full_), kHeader + 7 * kCols); }

  static inline std::string full_, recovery_;
  static inline ResumeRecord record_;
};

TEST_F(ScanResumeCommand, ContinuesFromTheFirstRowTheFileLacks) {
  const std::vector<std::string> full = linesOf(full_);
  ASSERT_EQ(full.size(), kHeader + 30 * kCols + 1);
  ASSERT_EQ(recovery_.size(), 40u);
  // The --home scan kept its record: its zero is recovery.dat's, its check the whole file's.
  EXPECT_EQ(record_.rows, 30);
  EXPECT_EQ(record_.bytes, full_.size());
  EXPECT_EQ(recordOf(full_, 30), recordOf(full_, 30, record_.zero));
  HeightGrid whole;
  SilentOperator quiet;
  TempFolder fullFolder;
  fullFolder.write("full.dat", full_);
  ASSERT_TRUE(readScanFile(fullFolder / "full.dat", whole, quiet));
  const std::string kept = interrupted();
  // Row 3's first heights side by side, and lines ended by a lone CR: the
  // reader counts values, and so must the resume.
  std::string odd = kept;
  const size_t row3 = firstLines(full, kHeader + 3 * kCols).size();
  odd.replace(odd.find("\r\n", row3), 2, " ");
  odd.replace(odd.find("\r\n", row3 + 40), 2, "\r");
  odd.replace(odd.rfind("\r\n"), 2, "\r");
  const struct {
    const char* what;
    std::string kept;  // the header and rows 0 to 6
    size_t values;     // heights of row 7 that follow the kept rows
    std::string torn;  // a value the file ends in without its line end
  } cuts[] = {
      {"stopped after row 6", kept, 0, ""},
      {"cut inside row 7", kept, 15, "0.1"},
      // Row 7's last value torn: it still reads as a number, but the row is not complete.
      {"cut in row 7's last value", kept, 30, "0.1"},
      {"values side by side, lone CRs", odd, 15, ""},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.what);
    TempFolder app, out;
    prepare(app, recovery_);
    std::vector<std::string> row7(full.begin() + kHeader + 7 * kCols,
                                  full.begin() + kHeader + 7 * kCols + c.values);
    out.write("a.dat", c.kept + firstLines(row7, row7.size()) + c.torn);
    out.write("a.dat.resume", recordOf(c.kept, 7));
    ASSERT_EQ(scanToA(app, out, " --resume"), 0) << out.read("stderr.txt");
    EXPECT_NE(out.read("stdout.txt")
                  .find("Wrote " + (out / "a.dat").string() + " (30 rows of 31 heights)"),
              std::string::npos)
        << out.read("stdout.txt");
    const std::string resumed = out.read("a.dat");
    // Header and rows 0 to 6 as they were, byte for byte; the torn row is measured again.
    EXPECT_EQ(resumed.substr(0, c.kept.size()), c.kept);
    EXPECT_EQ(resumed.substr(resumed.size() - 2), "\r\n");
    // Every height in its place: the later rows measure the same surface as
    // the uninterrupted scan, to the probe's noise and the Z reference's
    // readout step.
    HeightGrid grid;
    ASSERT_TRUE(readScanFile(out / "a.dat", grid, quiet));
    ASSERT_EQ(grid.gridrows, 30);
    ASSERT_EQ(grid.columns(), 31);
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 31; ++j)
        ASSERT_NEAR(grid.at(j, i), whole.at(j, i), 0.001) << "row " << i << " column " << j;
    EXPECT_TRUE(leftBehind(out).empty());
    EXPECT_EQ(app.read("recovery.dat"), recovery_);
    // The record follows the resumed scan to its end.
    EXPECT_EQ(out.read("a.dat.resume"), recordOf(resumed, 30));
  }
}

TEST_F(ScanResumeCommand, RefusesWithOneSentenceAndLeavesTheFileAlone) {
  const std::vector<std::string> full = linesOf(full_);
  // The interrupted file with one header line changed.
  auto withHeader = [&](size_t line, const std::string& value) {
    std::vector<std::string> lines = linesOf(interrupted());
    lines[line] = value;
    return firstLines(lines, lines.size() - 1);
  };
  TempFolder app, out;
  const std::string dat = (out / "a.dat").string();
  const std::string recovery = (app / "recovery.dat").string();
  const std::string settingsTail = "; a scan is resumed only with the settings it was made with.";
  const std::string record = (out / "a.dat.resume").string();
  const std::string changed =
      dat +
      " is not the file a.dat.resume was kept for (it has changed since), so it cannot be "
      "resumed.";
  std::string changedHeight = interrupted();
  const size_t at = changedHeight.find("\r\n", firstLines(full, kHeader + 2).size()) - 1;
  changedHeight[at] = changedHeight[at] == '9' ? '8' : '9';
  const struct {
    const char* what;
    std::optional<std::string> file;
    std::optional<std::string> recovery;
    std::string sim;
    std::string message;
    bool beforeHoming;  // then the message is all the program says
    std::string alsoSaid = "";
    std::optional<std::string> record = recordOf(interrupted(), 7);
  } cases[] = {
      {"no file", std::nullopt, recovery_, "",
       dat + " does not exist, so there is no scan to resume.", true},
      {"not a scan", "hello\r\n", recovery_, "",
       dat + " cannot be read as a scan data file with at least one complete row, so there is "
             "no scan to resume.",
       true},
      {"no complete row", firstLines(full, kHeader + 3), recovery_, "",
       dat + " cannot be read as a scan data file with at least one complete row, so there is "
             "no scan to resume.",
       true},
      {"complete", full_, recovery_, "",
       dat + " is already complete (30 of 30 rows), so there is nothing to resume.", true},
      {"other X Size", withHeader(1, "0.5000"), recovery_, "",
       dat + " has X Size 0.5000 where scan.cfg has 0.3000" + settingsTail, true},
      {"other Y Resolution", withHeader(2, "0.0200"), recovery_, "",
       dat + " has Y Resolution 0.0200 where scan.cfg has 0.0100" + settingsTail, true},
      {"other rows", withHeader(4, "40"), recovery_, "",
       dat + " has 40 rows where scan.cfg gives 30" + settingsTail, true},
      {"other columns", withHeader(5, "29"), recovery_, "",
       dat + " has 29 columns where scan.cfg gives 31" + settingsTail, true},
      {"no recovery.dat", interrupted(), std::nullopt, "",
       "There is no " + recovery +
           ", so the scan's corner cannot be found again (a scan made with --home writes it).",
       true},
      {"recovery.dat cut short", interrupted(), recovery_.substr(0, 20), "",
       recovery + " is shorter than its 40 bytes, so the scan's corner cannot be found again.",
       true},
      {"no resume record (a scan made without --home)", interrupted(), recovery_, "",
       dat + " has no a.dat.resume beside it, so it cannot be resumed (only a scan made with "
             "--home keeps one).",
       true, "", std::nullopt},
      {"not a resume record", interrupted(), recovery_, "",
       record + " cannot be read as a resume record, so " + dat + " cannot be resumed.", true, "",
       "Rows = 7\n"},
      {"another scan's zero", interrupted(), recovery_, "",
       record + " holds another zero than " + recovery +
           " (the machine was homed for another scan since), so the scan's corner cannot be "
           "found again.",
       true, "", recordOf(interrupted(), 7, std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.f})},
      {"a kept height changed", changedHeight, recovery_, "", changed, true, "",
       recordOf(interrupted(), 7)},
      {"rows the file no longer holds", interrupted(), recovery_, "", changed, true, "",
       recordOf(firstLines(full, kHeader + 9 * kCols), 9)},
      {"X home switch open", interrupted(), recovery_, "Axis 1 home opens = above\r\n",
       "Homing failed, so the scan's corner cannot be found again; the scan was not resumed.",
       false, "Axis 2(X-axis) home switch is open."},
      {"no reading at the corner", interrupted(), recovery_,
       "Surface = flat\r\nSurface low = -3\r\n",
       ") at the scan's corner, so the Z reference cannot be taken again; the scan was not "
       "resumed.",
       false, "The probe shows no valid reading ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(out.path())) fs::remove(e.path());
    prepare(app, c.recovery, c.sim);
    if (c.file) out.write("a.dat", *c.file);
    if (c.record) out.write("a.dat.resume", *c.record);
    EXPECT_EQ(scanToA(app, out, " --resume"), 1);
    const std::string err = out.read("stderr.txt");
    if (c.beforeHoming) {
      EXPECT_EQ(err, c.message + "\n");
      EXPECT_EQ(out.read("stdout.txt"), "");
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find(c.alsoSaid), std::string::npos) << err;
      EXPECT_EQ(err.find("Scanning..."), std::string::npos) << err;
    }
    if (c.file) {
      EXPECT_EQ(out.read("a.dat"), *c.file);
    } else {
      EXPECT_FALSE(fs::exists(out / "a.dat"));
    }
    EXPECT_TRUE(leftBehind(out).empty());
    if (c.recovery) {
      EXPECT_EQ(app.read("recovery.dat"), *c.recovery);
    }
    if (c.record) {
      EXPECT_EQ(out.read("a.dat.resume"), *c.record);
    }
    fs::remove(app / "recovery.dat");
  }
}
// A scan made with --home promises to be resumable: where recovery.dat
// cannot be written it is not made, and nothing is written through a link
// planted in recovery.dat's place.
TEST_F(ScanResumeCommand, HomeRefusesToScanWhereRecoveryDatCannotBeWritten) {
  const struct {
    const char* what;
    bool link;  // else a folder stands in its place
    std::string reason;
  } cases[] = {
      {"a link planted in its place", true, "Too many levels of symbolic links"},
      {"a folder in its place", false, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder app, out;
    configure(app);
    out.write("victim.txt", "someone else's file");
    if (c.link)
      fs::create_symlink(out / "victim.txt", app / "recovery.dat");
    else
      fs::create_directory(app / "recovery.dat");
    EXPECT_EQ(scanToA(app, out, " --home"), 1);
    EXPECT_EQ(out.read("stderr.txt"), "Could not write the crash recovery file " +
                                          (app / "recovery.dat").string() + " (" + c.reason +
                                          "), so the scan could not be resumed; no scan was "
                                          "made.\n");
    EXPECT_EQ(out.read("victim.txt"), "someone else's file");
    EXPECT_FALSE(fs::exists(out / "a.dat"));
    EXPECT_FALSE(fs::exists(out / "a.dat.resume"));
  }
}

}  // namespace
}  // namespace qv::test

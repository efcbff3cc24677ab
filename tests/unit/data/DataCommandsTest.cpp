#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

struct CliRun {
  int exitCode;
  std::string out;  // standard output and standard error together
};

CliRun cli(const std::string& args) {
  const std::string command = std::string(QUORVANE_APP_DIR) + "/quorvane-cli " + args + " 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  CliRun r{-1, {}};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const std::string kGolden = std::string(QUORVANE_SOURCE_DIR) + "/tests/unit/data/golden/";

TEST(ExportCommand, WritesEachOutputLikeSaveAs) {
  TempFolder dir;
  // Each output beside the golden file it must equal, any case of ending.
  const std::pair<std::string, std::string> outputs[] = {
      {"m.STL", "invalid_middle.stl"}, {"m.doc", "invalid_middle.doc"},
      {"m.STLB", "invalid_middle.stlb"}, {"m.ply", "invalid_middle.ply"},
      {"m.Png", "invalid_middle.png"}};
  std::string args = "export " + kGolden + "invalid_middle.dat";
  for (const auto& [name, golden] : outputs) args += " " + (dir / name).string();
  const CliRun r = cli(args);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Without a preview in between, the invalid point stays invalid.
  for (const auto& [name, golden] : outputs)
    EXPECT_EQ(test::readFile(dir / name), test::readFile(kGolden + golden)) << name;
}

// A large file: the read and each output have a progress line of their own,
// in that order, each output's up to 100 %, though the first output is
// written while the file is read; for a file cut short, whose first output
// is written again after the read, the note comes between and nothing of
// the dropped attempt shows.
TEST(ExportCommand, ShowsTheReadAndEachOutputOnALineOfItsOwn) {
  TempFolder dir;
  // Large enough, cut or not, for the progress lines (a million heights' room).
  std::string whole = "1\r\n1\r\n0.001\r\n0.001\r\n1200\r\n1100\r\n";
  for (int k = 0; k < 1200 * 1100; ++k) whole += k % 7 == 0 ? "0.0125\r\n" : "0.0100\r\n";
  const std::string table = (dir / "a.doc").string();
  const std::string bitmap = (dir / "b.bmp").string();
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "whole");
    dir.write("big.dat", cut ? whole.substr(0, whole.size() / 10 * 9) : whole);
    const CliRun r = cli("export " + (dir / "big.dat").string() + " " + table + " " + bitmap);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < r.out.size(); at = end + 1) {
      end = r.out.find('\n', at);
      if (end == std::string::npos) end = r.out.size();
      lines.push_back(r.out.substr(at, end - at));
    }
    if (cut && lines.size() > 1) {
      EXPECT_TRUE(lines[1].starts_with("The file holds ") &&
                  lines[1].find(" of 1200 rows;") != std::string::npos)
          << lines[1];
      lines.erase(lines.begin() + 1);
    }
    const std::string whats[] = {"Reading " + (dir / "big.dat").string(), "Saving " + table,
                                 "Saving " + bitmap};
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (size_t k = 0; k < 3; ++k) {
      // "\rWHAT  NN%" once per percent, nothing else on the line.
      const std::string& line = lines[k];
      for (size_t at = 0; at < line.size();) {
        const size_t next = std::min(line.find('\r', at + 1), line.size());
        EXPECT_EQ(line.substr(at, whats[k].size() + 1), "\r" + whats[k]) << line.substr(at, 80);
        at = next;
      }
      if (k > 0 || !cut)
        EXPECT_TRUE(line.ends_with(" 100%"))
            << line.substr(line.size() - std::min<size_t>(80, line.size()));
    }
  }
}

TEST(ExportCommand, AnUnknownEndingWritesNothing) {
  TempFolder dir;
  const std::string good = (dir / "m.raw").string();
  const std::string bad = (dir / "m.txt").string();
  const CliRun r = cli("export " + kGolden + "two_by_two.dat " + good + " " + bad);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find(".raw, .dxf, .bmp, .stl or .doc"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(good));
  EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST(ExportCommand, ABadFileGivesTheMessage) {
  TempFolder dir;
  dir.write("bad.dat", "1\r\n2\r\n");
  const CliRun r = cli("export " + (dir / "bad.dat").string() + " " + (dir / "o.doc").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("The was a problem reading the file."), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "o.doc"));
}

TEST(ExportCommand, AnUnwritableOutputNamesTheFile) {
  TempFolder dir;
  const std::string out = (dir / "none" / "o.dxf").string();
  const CliRun r = cli("export " + kGolden + "two_by_two.dat " + out);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Could not write " + out + ": No such file or directory"), std::string::npos)
      << r.out;
}

TEST(InfoCommand, DescribesTheFile) {
  const CliRun r = cli("info " + kGolden + "invalid_middle.dat");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(
      r.out,
      "Y Size = 0.4\nX Size = 0.8\nY Resolution = 0.1\nX Resolution = 0.2\nrows = 4\ncolumns = 4\n"
      "zmin = -0.5\nzmax = 8000\ninvalid = 1\n");
}

// A scan of 30 rows of 3 interrupted in row 7.
std::string cutFile() {
  std::string text = "0.3000\r\n0.2000\r\n0.0100\r\n0.1000\r\n30\r\n3\r\n";
  for (int i = 0; i < 7; ++i) text += "0.5000\r\n10000.1234\r\n-0." + std::to_string(i) + "000\r\n";
  return text + "9.0000\r\n";
}

TEST(InfoCommand, SaysHowManyRowsACutFileHolds) {
  TempFolder dir;
  dir.write("cut.dat", cutFile());
  const CliRun r = cli("info " + (dir / "cut.dat").string());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out,
            "Y Size = 0.3\nX Size = 0.2\nY Resolution = 0.01\nX Resolution = 0.1\n"
            "rows = 7 of 30 (the scan was interrupted)\ncolumns = 3\nzmin = -0.6\nzmax = 0.5\n"
            "invalid = 7\n");
}

TEST(ExportCommand, ACutFileIsExportedFromItsCompleteRowsAfterANote) {
  TempFolder dir;
  dir.write("cut.dat", cutFile());
  // The same grid written whole, the missing rows without a measurement.
  std::string whole = cutFile();
  whole.resize(whole.size() - std::string("9.0000\r\n").size());
  for (int k = 0; k < 23 * 3; ++k) whole += "10000.0000\r\n";
  dir.write("whole.dat", whole);
  // Every format, the missing rows' share of each included (image sizes, vertex counts).
  const char* endings[] = {"raw", "dxf", "bmp", "stl", "doc", "stlb",
                           "ply", "png", "obj", "tif", "x3p"};
  std::string cutOut, wholeOut;
  for (const char* e : endings) {
    cutOut += " " + (dir / "cut.").string() + e;
    wholeOut += " " + (dir / "whole.").string() + e;
  }
  const CliRun r = cli("export " + (dir / "cut.dat").string() + cutOut);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "The file holds 7 of 30 rows; the missing rows are shown as not measured.\n");
  const CliRun w = cli("export " + (dir / "whole.dat").string() + wholeOut);
  ASSERT_EQ(w.exitCode, 0) << w.out;
  EXPECT_EQ(w.out, "");
  for (const char* e : endings)
    EXPECT_EQ(test::readFile(dir / (std::string("cut.") + e)),
              test::readFile(dir / (std::string("whole.") + e)))
        << e;
}

TEST(InfoCommand, ABadFileGivesTheMessage) {
  TempFolder dir;
  dir.write("bad.dat", "1\r\n1\r\n1\r\n1\r\n0\r\n5\r\n");
  const CliRun r = cli("info " + (dir / "bad.dat").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("The was a problem reading the file."), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "data/ResumeRecord.h"
#include "data/ScanFileReader.h"
#include "data/ScanFileWriter.h"

namespace qv {
namespace {

using test::TempFolder;

TEST(ScanFileWriter, WritesTheHeaderAndEachRowAsItEnds) {
  TempFolder dir;
  const auto file = dir / "scan.dat";
  const std::string older(500, 'x');
  dir.write("scan.dat", older);  // an older, longer file is replaced by the first row
  ScanFileWriter w;
  ASSERT_TRUE(w.open(file, {0.3f, 0.25, 0.01f, 0.005, 30, 3}));
  const std::string header = "0.3000\r\n0.2500\r\n0.0100\r\n0.0050\r\n30\r\n3\r\n";
  EXPECT_EQ(test::readFile(file), older);

  w.value(0.12344);
  w.value(-0.00004);  // rounds to zero: no minus sign
  w.value(10000.1234);
  // A row is on the disk only once it ends, and then completely.
  EXPECT_EQ(test::readFile(file), older);
  ASSERT_TRUE(w.endRow());
  const std::string row0 = "0.1234\r\n0.0000\r\n10000.1234\r\n";
  EXPECT_EQ(test::readFile(file), header + row0);

  w.value(-1.5);
  w.value(2);
  w.value(0.00005);
  ASSERT_TRUE(w.endRow());
  EXPECT_TRUE(w.close());
  EXPECT_EQ(test::readFile(file), header + row0 + "-1.5000\r\n2.0000\r\n0.0001\r\n");
}

TEST(ScanFileWriter, AnInterruptedScanLeavesAFileThatReadsAsCutShort) {
  TempFolder dir;
  {
    ScanFileWriter w;
    ASSERT_TRUE(w.open(dir / "scan.dat", {1, 1, 0.5, 0.5, 2, 2}));
    w.value(0.5);
    w.value(-0.25);
    ASSERT_TRUE(w.endRow());
    // The scan stops here; the writer goes away without close.
  }
  HeightGrid grid;
  test::ScriptedOperator op;
  op.expect(kReadProblemMessage);
  EXPECT_FALSE(readScanFile(dir / "scan.dat", grid, op));
  EXPECT_EQ(grid.at(0, 0), 0.5f);
  EXPECT_EQ(grid.at(1, 0), -0.25f);
}

// The files in the folder, for checking that no temporary stays behind.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScanFileWriter, AScanEndingBeforeItsFirstRowKeepsTheOldFile) {
  TempFolder dir;
  const std::string older = "1.0000\r\n1.0000\r\n0.5000\r\n0.5000\r\n2\r\n1\r\n1\r\n2\r\n";
  dir.write("scan.dat", older);
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "dropped");
    {
      ScanFileWriter w;
      ASSERT_TRUE(w.open(dir / "scan.dat", {3, 3, 1, 1, 3, 3}));
      w.value(7);  // a row that never ends
      if (closed) {
        EXPECT_TRUE(w.close()) << w.error();
      }
    }
    EXPECT_EQ(test::readFile(dir / "scan.dat"), older);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"scan.dat"});
  }
  // Without an older file, nothing is left.
  {
    ScanFileWriter w;
    ASSERT_TRUE(w.open(dir / "new.dat", {3, 3, 1, 1, 3, 3}));
  }
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"scan.dat"});
}

// A resumed scan keeps the start of its file as it stands (header and
// complete rows, whatever their formatting) and, like a new scan, replaces
// the old file only with its first new row: until then the old one, its torn
// last row included, stays whole.
TEST(ScanFileWriter, AResumedFileKeepsItsBytesAndReplacesTheOldOneAtItsFirstNewRow) {
  TempFolder dir;
  const auto file = dir / "scan.dat";
  const std::string kept = "1.0000\r\n1.0000\r\n0.5000\r\n0.5000\r\n2\r\n2\r\n1.5\r\n-2\r\n";
  const std::string older = kept + "0.2";
  dir.write("scan.dat", older);
  {
    ScanFileWriter w;
    ASSERT_TRUE(w.resume(file, kept.size())) << w.error();
    w.value(7);  // a row that never ends
    EXPECT_TRUE(w.close()) << w.error();
  }
  EXPECT_EQ(test::readFile(file), older);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"scan.dat"});

  ScanFileWriter w;
  ASSERT_TRUE(w.resume(file, kept.size())) << w.error();
  w.value(0.5);
  w.value(-0.75);
  ASSERT_TRUE(w.endRow()) << w.error();
  EXPECT_EQ(test::readFile(file), kept + "0.5000\r\n-0.7500\r\n");
  EXPECT_TRUE(w.close());
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"scan.dat"});
}

// The reader may end the kept rows right after a value, before its line end:
// the next row must not run into it. The check covers every byte written.
TEST(ScanFileWriter, AResumeAfterAValueStartsANewLineAndChecksWhatItWrote) {
  TempFolder dir;
  const auto file = dir / "scan.dat";
  const struct {
    std::string kept, expected;
  } cases[] = {
      {"1\n1\n1\n1\n2\n1\n1.5", "1\n1\n1\n1\n2\n1\n1.5\r\n0.5000\r\n"},
      {"1\n1\n1\n1\n2\n1\n1.5\r", "1\n1\n1\n1\n2\n1\n1.5\r0.5000\r\n"},
      {"1\n1\n1\n1\n2\n1\n1.5\n", "1\n1\n1\n1\n2\n1\n1.5\n0.5000\r\n"},
  };
  for (const auto& c : cases) {
    dir.write("scan.dat", c.kept + "9.9");
    ScanFileWriter w;
    ASSERT_TRUE(w.resume(file, c.kept.size())) << w.error();
    w.value(0.5);
    ASSERT_TRUE(w.endRow()) << w.error();
    EXPECT_EQ(test::readFile(file), c.expected);
    ByteCheck check;
    check.add(c.expected.data(), c.expected.size());
    EXPECT_EQ(w.written(), c.expected.size());
    EXPECT_EQ(w.check(), check.value());
    EXPECT_TRUE(w.close());
  }
}

TEST(ScanFileWriter, OnlyARegularFileHoldingTheKeptBytesCanBeResumed) {
  TempFolder dir;
  const std::string older = "1.0000\r\n1.0000\r\n0.5000\r\n0.5000\r\n2\r\n1\r\n3\r\n";
  dir.write("scan.dat", older);
  const struct {
    std::filesystem::path file;
    std::uint64_t keep;
    std::string reason;
  } cases[] = {
      // The file changed since it was read: it no longer holds what was to be kept.
      {dir / "scan.dat", older.size() + 1, "Input/output error"},
      {dir / "gone.dat", 10, "No such file or directory"},
      {"/dev/null", 0, "Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    ScanFileWriter w;
    EXPECT_FALSE(w.resume(c.file, c.keep));
    EXPECT_EQ(w.error(), "Could not write " + c.file.string() + ": " + c.reason);
    EXPECT_FALSE(w.isOpen());
  }
  EXPECT_EQ(test::readFile(dir / "scan.dat"), older);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"scan.dat"});
}

TEST(ScanFileWriter, TheFirstRowReplacesTheFileBehindALink) {
  TempFolder dir;
  dir.write("real.dat", "old");
  std::filesystem::create_symlink("real.dat", dir / "link.dat");
  ScanFileWriter w;
  ASSERT_TRUE(w.open(dir / "link.dat", {1, 1, 1, 1, 1, 1}));
  w.value(0.5);
  ASSERT_TRUE(w.endRow()) << w.error();
  ASSERT_TRUE(w.close());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.dat"));
  EXPECT_EQ(test::readFile(dir / "real.dat"),
            "1.0000\r\n1.0000\r\n1.0000\r\n1.0000\r\n1\r\n1\r\n0.5000\r\n");
}

TEST(ScanFileWriter, ACompleteFileReadsBack) {
  TempFolder dir;
  ScanFileWriter w;
  ASSERT_TRUE(w.open(dir / "scan.dat", {0.2, 0.3, 0.1, 0.1, 2, 3}));
  const float heights[2][3] = {{0.1f, -0.2f, 10000.5f}, {1.25f, 0, -3}};
  for (const auto& row : heights) {
    for (float h : row) w.value(h);
    ASSERT_TRUE(w.endRow());
  }
  ASSERT_TRUE(w.close());
  HeightGrid grid;
  test::ScriptedOperator op;
  ASSERT_TRUE(readScanFile(dir / "scan.dat", grid, op));
  EXPECT_EQ(grid.gridrows, 2);
  EXPECT_EQ(grid.columns(), 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(grid.at(j, i), heights[i][j], 5e-5);
  EXPECT_EQ(grid.zmin, -3.0f);
  EXPECT_EQ(grid.zmax, 1.25f);
}

TEST(ScanFileWriter, NamesTheFileAndTheReasonWhenItCannotWrite) {
  TempFolder dir;
  const auto file = dir / "missing" / "scan.dat";
  ScanFileWriter w;
  EXPECT_FALSE(w.open(file, {1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(w.error(), "Could not write " + file.string() + ": No such file or directory");
  w.value(1);
  EXPECT_FALSE(w.endRow());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ScanFileWriter, WritesToAFileThatCannotBeSynced) {
  // /dev/null takes every byte but cannot be synced: that is no failure.
  ScanFileWriter w;
  ASSERT_TRUE(w.open("/dev/null", {1, 1, 1, 1, 1, 1})) << w.error();
  w.value(0.5);
  EXPECT_TRUE(w.endRow()) << w.error();
  EXPECT_TRUE(w.close()) << w.error();
}

TEST(ScanFileWriter, ReportsAFullDisk) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ScanFileWriter w;
  EXPECT_FALSE(w.open("/dev/full", {1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(w.error(), "Could not write /dev/full: No space left on device");
  EXPECT_FALSE(w.isOpen());
}

}  // namespace
}  // namespace qv

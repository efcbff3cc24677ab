#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedEventPump.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "TextPipe.h"
#include "VirtualClock.h"
#include "data/ScanFileReader.h"

namespace qv {
namespace {

using test::ScriptedEventPump;
using test::ScriptedOperator;
using test::TempFolder;
using test::VirtualClock;

const MessageBox kProblem{kReadProblemMessage, Buttons::Ok, Icon::Exclamation, 0, {}};

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

struct GoodCase {
  const char* name;
  std::string text;
  int rows, cols;
  float zmin, zmax;
  std::vector<float> rowMajor;  // the heights in file order
};

TEST(ScanFileReader, ReadsGoodFiles) {
  const GoodCase cases[] = {
      {"range ignores the invalid 9000",
       crlf({"0.3000", "0.2000", "0.1000", "0.1000", "2", "3", "0.1", "0.2", "9000", "-0.3", "0.0",
             "0.5"}),
       2,
       3,
       -0.3f,
       0.5f,
       {0.1f, 0.2f, 9000, -0.3f, 0.0f, 0.5f}},
      {"first value is the smallest, 8000 is valid",
       crlf({"1", "1", "0.5", "0.5", "2", "2", "-2.5", "0", "8000", "1"}),
       2,
       2,
       -2.5f,
       8000,
       {-2.5f, 0, 8000, 1}},
      {"single row",
       crlf({"0.1", "0.3", "0.1", "0.1", "1", "3", "0.1234", "-0.0001", "10000.1234"}),
       1,
       3,
       -0.0001f,
       0.1234f,
       {0.1234f, -0.0001f, 10000.1234f}},
      {"commas and bare line feeds", "1,2,0.5,0.5\n2,2\n1,2,\n3 ,  4\n", 2, 2, 1, 4, {1, 2, 3, 4}},
      {"values after the last one are ignored",
       crlf({"1", "1", "1", "1", "1", "1", "7", "8", "junk"}),
       1,
       1,
       7,
       7,
       {7}},
      {"no valid value at all",
       crlf({"1", "1", "1", "1", "1", "2", "9000", "8000.01"}),
       1,
       2,
       5000,
       -5000,
       {9000, 8000.01f}},
      {"fractional counts round half to even",
       crlf({"1", "1", "1", "1", "2.5", "1.5", "1", "2", "3", "4"}),
       2,
       2,
       1,
       4,
       {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.write("s.dat", c.text);
    HeightGrid grid;
    grid.gridskip = 7;
    ScriptedOperator op;
    std::vector<double> progress;
    RowHooks hooks;
    hooks.progress = [&](double f) { progress.push_back(f); };
    ASSERT_TRUE(readScanFile(dir / "s.dat", grid, op, hooks));
    EXPECT_EQ(grid.gridrows, c.rows);
    EXPECT_EQ(grid.gridsamples, c.cols);
    EXPECT_EQ(grid.gridskip, 0);
    EXPECT_EQ(grid.zmin, c.zmin);
    EXPECT_EQ(grid.zmax, c.zmax);
    for (int i = 0; i < c.rows; ++i)
      for (int j = 0; j < c.cols; ++j)
        EXPECT_EQ(grid.at(j, i), c.rowMajor[static_cast<size_t>(i * c.cols + j)]);
    ASSERT_EQ(progress.size(), static_cast<size_t>(c.rows));
    for (int i = 0; i < c.rows; ++i)
      EXPECT_DOUBLE_EQ(progress[static_cast<size_t>(i)], (i + 1.0) / c.rows);
  }
}

TEST(ScanFileReader, LetsEventsRunEvery50Rows) {
  TempFolder dir;
  std::string text = crlf({"1", "1", "0.01", "0.01", "120", "1"});
  for (int i = 0; i < 120; ++i) text += "0.5\r\n";
  dir.write("s.dat", text);
  HeightGrid grid;
  ScriptedOperator op;
  VirtualClock clock;
  ScriptedEventPump events(clock);  // no actions: it only counts the runs
  RowHooks hooks;
  hooks.events = &events;
  ASSERT_TRUE(readScanFile(dir / "s.dat", grid, op, hooks));
  EXPECT_EQ(events.runs, 3);  // before rows 0, 50 and 100
}

TEST(ScanFileReader, ReadsTheGeometryOfTheHeader) {
  TempFolder dir;
  dir.write("s.dat", crlf({"0.3000", "0.2500", "0.0100", "0.0050", "1", "1", "0.0"}));
  HeightGrid grid;
  ScriptedOperator op;
  ASSERT_TRUE(readScanFile(dir / "s.dat", grid, op));
  EXPECT_EQ(grid.gridysize, 0.3);
  EXPECT_EQ(grid.gridxsize, 0.25);
  EXPECT_EQ(grid.gridyres, 0.01);
  EXPECT_EQ(grid.gridxres, 0.005);
}

struct BadCase {
  const char* name;
  std::string text;
};

TEST(ScanFileReader, RefusesBadFilesWithTheMessage) {
  std::string cut = crlf({"0.3", "0.2", "0.01", "0.1", "30", "3"});
  for (int k = 0; k < 4 * 3; ++k) cut += "0.5\r\n";
  const BadCase cases[] = {
      {"cut after 4 of 30 rows", cut},
      {"header announcing 0 rows", crlf({"1", "1", "1", "1", "0", "3"})},
      {"header announcing 0 columns", crlf({"1", "1", "1", "1", "3", "0"})},
      {"negative count", crlf({"1", "1", "1", "1", "-2", "3", "1"})},
      {"count beyond 32 bits", crlf({"1", "1", "1", "1", "3000000000", "1", "1"})},
      {"absurd header", crlf({"1", "1", "1", "1", "2000000000", "2000000000", "1", "2"})},
      {"a header a small file cannot fill", crlf({"1", "1", "1", "1", "5000", "5000", "1", "2"})},
      {"a value that is not a number", crlf({"1", "1", "1", "1", "1", "2", "0.5", "abc"})},
      {"a number with junk after it", crlf({"1", "1", "1", "1", "1", "2", "0.5", "1.5x"})},
      {"two commas", "1,1,1,1,1,2,0.5,,1\r\n"},
      {"garbage bytes", std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", 10)},
      {"empty file", ""},
      {"header cut short", crlf({"1", "1", "1"})},
      {"a number too large for a single", crlf({"1", "1", "1", "1", "1", "1", "1e39"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.write("s.dat", c.text);
    HeightGrid grid;
    ScriptedOperator op;
    op.expectBox(kProblem, Answer::Ok);
    EXPECT_FALSE(readScanFile(dir / "s.dat", grid, op));
    op.verifyDone();
    // Whatever failed, the counts describe the heights held.
    EXPECT_EQ(grid.z.size(),
              static_cast<size_t>(grid.columns()) * static_cast<size_t>(grid.gridrows));
    // Only the file cut after whole rows is for the lenient read to open.
    if (c.text == cut) continue;
    op.expectBox(kProblem, Answer::Ok);
    EXPECT_FALSE(readScanFileLeniently(dir / "s.dat", grid, op).read);
    op.verifyDone();
  }
}

// Reads `file` with 1 GB of address space and ends the process: 3 when the
// read failed with a grid of `heights` made, 4 otherwise.
[[noreturn]] void readInOneGigabyte(const std::filesystem::path& file, size_t heights) {
  const rlimit limit{1ul << 30, 1ul << 30};
  setrlimit(RLIMIT_AS, &limit);
  HeightGrid grid;
  ScriptedOperator op;
  op.expectBox(kProblem, Answer::Ok);
  const bool read = readScanFile(file, grid, op);
  std::exit(!read && grid.z.size() == heights ? 3 : 4);
}

// AddressSanitizer reserves terabytes of address space for its shadow: a
// test that limits the address space cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ScanFileReader, AWideRowTakesNoMoreRoomThanTheGrid) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address-space limit leaves no room for the shadow";
  // One row of 20 million heights (80 MB) in a file large enough to hold
  // them (sparse, its heights unreadable): the grid and its reading fit in
  // 1 GB, and the file is refused with the message.
  TempFolder dir;
  dir.write("wide.dat", crlf({"1", "1", "1", "1", "1", "20000000"}));
  std::filesystem::resize_file(dir / "wide.dat", 40000100);
  EXPECT_EXIT(readInOneGigabyte(dir / "wide.dat", 20000000), ::testing::ExitedWithCode(3), "");
}

using Pipe = test::TextPipe;

TEST(ScanFileReader, ReadsAStreamWithoutAKnownSize) {
  const std::string header = crlf({"0.3", "0.2", "0.1", "0.1", "3", "2"});
  {
    Pipe pipe(header + crlf({"1.5", "-2", "3", "4", "9000", "0.25"}));
    HeightGrid grid;
    ScriptedOperator op;
    ASSERT_TRUE(readScanFile(pipe.path(), grid, op));
    const std::vector<float> rowMajor = {1.5f, -2, 3, 4, 9000, 0.25f};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) EXPECT_EQ(grid.at(j, i), rowMajor[i * 2 + j]) << i << "," << j;
    EXPECT_EQ(grid.zmin, -2.0f);
    EXPECT_EQ(grid.zmax, 4.0f);
  }
  {
    // Cut short in row 1: the rows it brought are kept, as from a file.
    Pipe pipe(header + crlf({"1.5", "-2", "3"}));
    HeightGrid grid;
    ScriptedOperator op;
    op.expectBox(kProblem, Answer::Ok);
    EXPECT_FALSE(readScanFile(pipe.path(), grid, op));
    EXPECT_EQ(grid.gridrows, 3);
    EXPECT_EQ(grid.at(0, 0), 1.5f);
    EXPECT_EQ(grid.at(1, 0), -2.0f);
    EXPECT_EQ(grid.at(0, 1), 3.0f);
    EXPECT_EQ(grid.at(1, 1), 0.0f);
    EXPECT_EQ(grid.zmin, -2.0f);
  }
}

// A stream's first half of rows gathers apart, the second goes straight into
// the grid: every height lands where a file puts it, for counts of rows on
// both sides of the 16 the reader stores at a time, and a stream cut in its
// second half keeps its complete rows.
TEST(ScanFileReader, AStreamsRowsLandWhereAFilesDo) {
  for (int rows : {1, 2, 3, 5, 40}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    std::vector<std::string> values;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < 3; ++j) values.push_back(std::to_string(i * 10 + j) + ".25");
    const std::string text = crlf({"1", "1", "0.1", "0.1", std::to_string(rows), "3"}) + crlf(values);
    Pipe pipe(text);
    HeightGrid grid;
    ScriptedOperator op;
    ASSERT_TRUE(readScanFile(pipe.path(), grid, op));
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < 3; ++j) ASSERT_EQ(grid.at(j, i), i * 10 + j + 0.25f) << i << "," << j;
    EXPECT_EQ(grid.zmin, 0.25f);
    EXPECT_EQ(grid.zmax, (rows - 1) * 10 + 2.25f);
    // Cut within row rows - 1 (the second half but for a single row).
    Pipe cut(text.substr(0, text.rfind("\r\n", text.size() - 3)));
    ScriptedOperator lenient;
    if (rows == 1) lenient.expectBox(kProblem, Answer::Ok);
    const ScanFileRows r = readScanFileLeniently(cut.path(), grid, lenient);
    lenient.verifyDone();
    EXPECT_EQ(r.held, rows - 1);
    if (rows == 1) continue;
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(grid.at(j, rows - 2), (rows - 2) * 10 + j + 0.25f);
      EXPECT_EQ(grid.at(j, rows - 1), kNotMeasured);
    }
  }
}

// Reads a piped header announcing 10000 x 20000 heights (800 MB) and no
// height, and ends the process: 3 when the read failed without the process
// growing by 100 MB, 4 otherwise.
[[noreturn]] void readAnnouncedGridFromAPipe() {
  Pipe pipe(crlf({"1", "1", "1", "1", "10000", "20000", "0.5"}));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  HeightGrid grid;
  ScriptedOperator op;
  op.expectBox(kProblem, Answer::Ok);
  const bool read = readScanFile(pipe.path(), grid, op);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const long grownKb = after.ru_maxrss - before.ru_maxrss;
  std::exit(!read && grid.z.empty() && grownKb < 100 * 1024 ? 3 : 4);
}

TEST(ScanFileReader, AStreamsHeaderAloneClaimsNoMemory) {
  EXPECT_EXIT(readAnnouncedGridFromAPipe(), ::testing::ExitedWithCode(3), "");
}

TEST(ScanFileReader, AMissingFileGivesTheMessage) {
  TempFolder dir;
  HeightGrid grid;
  ScriptedOperator op;
  op.expectBox(kProblem, Answer::Ok);
  EXPECT_FALSE(readScanFile(dir / "none.dat", grid, op));
}

TEST(ScanFileReader, AFileCutShortKeepsTheRowsItHolds) {
  TempFolder dir;
  std::string text = crlf({"0.3", "0.2", "0.01", "0.1", "30", "2"});
  // 20 whole rows (more than the reader gathers at a time) and half of row 20.
  for (int i = 0; i < 20; ++i) text += crlf({std::to_string(i) + ".5", "-" + std::to_string(i)});
  text += crlf({"7.25"});
  dir.write("s.dat", text);
  HeightGrid grid;
  ScriptedOperator op;
  op.expectBox(kProblem, Answer::Ok);
  EXPECT_FALSE(readScanFile(dir / "s.dat", grid, op));
  EXPECT_EQ(grid.gridrows, 30);
  EXPECT_EQ(grid.gridsamples, 2);
  EXPECT_EQ(grid.gridyres, 0.01);
  EXPECT_EQ(grid.at(0, 3), 3.5f);
  EXPECT_EQ(grid.at(1, 3), -3.0f);
  EXPECT_EQ(grid.at(0, 19), 19.5f);
  EXPECT_EQ(grid.at(1, 19), -19.0f);
  EXPECT_EQ(grid.at(0, 20), 7.25f);
  EXPECT_EQ(grid.at(1, 20), 0.0f);
  EXPECT_EQ(grid.at(0, 21), 0.0f);
  EXPECT_EQ(grid.zmin, -19.0f);
  EXPECT_EQ(grid.zmax, 19.5f);
}

struct CutCase {
  const char* name;
  std::string heights;  // after a header announcing 5 rows of 3
  bool read;
  int held;
  // The heights a resume keeps, up to the last held value (a line end after
  // it may be kept too); for a file read.
  std::string kept = "";
};

TEST(ScanFileReader, ALenientReadKeepsTheCompleteRowsOfACutFile) {
  const std::string header = crlf({"0.5", "0.3", "0.1", "0.1", "5", "3"});
  const std::vector<std::string> rows = {"1", "-2", "9000", "3", "0.5", "-1"};
  const std::string twoRows = crlf(rows);
  const std::string twoRowsKept = "1\r\n-2\r\n9000\r\n3\r\n0.5\r\n-1";
  const CutCase cases[] = {
      {"cut in row 2", twoRows + crlf({"-7", "8"}), true, 2, twoRowsKept},
      {"cut in row 2 within a number", twoRows + "-7\r\n8.2", true, 2, twoRowsKept},
      {"cut at the end of row 2", twoRows, true, 2, twoRowsKept},
      // The value the file ends in may be torn ("-1" of "-1.5"): its row is not complete.
      {"cut after row 1's last value", twoRowsKept, true, 1, "1\r\n-2\r\n9000"},
      {"cut after row 0's last value", crlf({"1", "-2"}) + "9000", false, 0},
      // Values are counted, not lines: two on a line, lines ended by a lone CR.
      {"values side by side", "1 -2\r\n9000,3\r0.5\r-1\r7", true, 2, "1 -2\r\n9000,3\r0.5\r-1"},
      {"header only", "", false, 0},
      {"cut in row 0", crlf({"1"}), false, 0},
      {"not a number after two rows", twoRows + crlf({"x"}), false, 2},
      // Packed so that the file has room for no third row: what follows is still judged.
      {"not a number after two packed rows", "1,2,3,4,5,6,x", false, 2},
  };
  for (bool piped : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (piped ? ", piped" : ""));
      TempFolder dir;
      dir.write("s.dat", header + c.heights);
      std::optional<Pipe> pipe;
      if (piped) pipe.emplace(header + c.heights);
      HeightGrid grid;
      ScriptedOperator op;
      if (!c.read) op.expectBox(kProblem, Answer::Ok);
      const ScanFileRows r = readScanFileLeniently(piped ? pipe->path() : dir / "s.dat", grid, op);
      op.verifyDone();
      EXPECT_EQ(r.read, c.read);
      EXPECT_EQ(r.held, c.held);
      EXPECT_EQ(r.announced, 5);
      EXPECT_EQ(r.cutShort(), c.read);
      if (!c.read) continue;
      std::string kept = (header + c.heights).substr(0, r.heldBytes);
      while (!kept.empty() && (kept.back() == '\r' || kept.back() == '\n')) kept.pop_back();
      EXPECT_EQ(kept, header + c.kept);
      ASSERT_EQ(grid.gridrows, 5);
      ASSERT_EQ(grid.columns(), 3);
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
          const float want =
              i < c.held ? std::stof(rows[static_cast<size_t>(i * 3 + j)]) : kNotMeasured;
          EXPECT_EQ(grid.at(j, i), want) << i << "," << j;
        }
      // The range is that of the complete rows: the -7 and 8 of a torn row are not in it.
      EXPECT_EQ(grid.zmin, -2.0f);
      EXPECT_EQ(grid.zmax, c.held == 2 ? 3.0f : 1.0f);
      // Read for its complete rows alone, the grid holds just those.
      HeightGrid held;
      std::optional<Pipe> again;
      if (piped) again.emplace(header + c.heights);
      const ScanFileRows h = readCompleteRows(piped ? again->path() : dir / "s.dat", held, op);
      EXPECT_EQ(h.held, c.held);
      EXPECT_EQ(h.announced, 5);
      EXPECT_EQ(h.heldBytes, r.heldBytes);
      ASSERT_EQ(held.gridrows, c.held);
      ASSERT_EQ(held.z.size(), static_cast<size_t>(3 * c.held));
      for (int i = 0; i < c.held; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(held.at(j, i), grid.at(j, i)) << i << "," << j;
      EXPECT_EQ(held.zmin, grid.zmin);
      EXPECT_EQ(held.zmax, grid.zmax);
      // Without the lenient read the same file is refused.
      if (piped) continue;
      ScriptedOperator strict;
      strict.expectBox(kProblem, Answer::Ok);
      EXPECT_FALSE(readScanFile(dir / "s.dat", grid, strict));
    }
  }
}

TEST(ScanFileReader, ALenientReadOpensALargeCutScanFromItsRows) {
  // 20000 rows of 1000 (80 MB, more than a header alone may claim) cut after
  // row 1: too short for the usual read to make the grid, enough for the
  // lenient one.
  std::string text = crlf({"20", "1", "0.001", "0.001", "20000", "1000"});
  for (int k = 0; k < 2000; ++k) text += k == 1500 ? "-0.5\r\n" : "0.25\r\n";
  TempFolder dir;
  dir.write("big.dat", text);
  HeightGrid grid;
  ScriptedOperator op;
  op.expectBox(kProblem, Answer::Ok);
  EXPECT_FALSE(readScanFile(dir / "big.dat", grid, op));
  EXPECT_TRUE(grid.z.empty());
  op.verifyDone();
  const ScanFileRows r = readScanFileLeniently(dir / "big.dat", grid, op);
  ASSERT_TRUE(r.read);
  EXPECT_EQ(r.held, 2);
  EXPECT_EQ(grid.at(500, 1), -0.5f);
  EXPECT_EQ(grid.at(999, 1), 0.25f);
  EXPECT_EQ(grid.at(0, 2), kNotMeasured);
  EXPECT_EQ(grid.at(999, 19999), kNotMeasured);
  EXPECT_EQ(grid.zmin, -0.5f);
}

// Reads `file` for its complete rows with 1 GB of address space and ends
// the process: 3 when it held 2 rows of 1 in a grid of those rows, its
// header's 555,555,555 rows known, and the missing rows were then refused
// with the message, the grid unchanged; 4 otherwise.
[[noreturn]] void keepRowsInOneGigabyte(const std::filesystem::path& file) {
  const rlimit limit{1ul << 30, 1ul << 30};
  setrlimit(RLIMIT_AS, &limit);
  HeightGrid grid;
  ScriptedOperator op;
  const ScanFileRows r = readCompleteRows(file, grid, op);
  const bool held = r.read && r.held == 2 && r.announced == 555555555 && grid.gridrows == 2 &&
                    grid.z == std::vector<float>{0.5f, 0.25f};
  op.expectBox(kProblem, Answer::Ok);
  const bool refused = !addMissingRows(grid, r, op) && grid.gridrows == 2 && grid.z.size() == 2;
  std::exit(held && refused ? 3 : 4);
}

TEST(ScanFileReader, ACutFileCostsWhatItHoldsNotWhatItsHeaderAnnounces) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address-space limit leaves no room for the shadow";
  // A header announcing 555,555,555 rows of 1 (a 2.2 GB grid) and two rows:
  // read in 1 GB, from a file as from a pipe.
  const std::string text = crlf({"1", "1", "1", "1", "555555555", "1", "0.5", "0.25"});
  TempFolder dir;
  dir.write("s.dat", text);
  EXPECT_EXIT(keepRowsInOneGigabyte(dir / "s.dat"), ::testing::ExitedWithCode(3), "");
  Pipe pipe(text);
  EXPECT_EXIT(keepRowsInOneGigabyte(pipe.path()), ::testing::ExitedWithCode(3), "");
}

TEST(ScanFileReader, ALenientReadOfACompleteFileIsTheUsualRead) {
  TempFolder dir;
  dir.write("s.dat", crlf({"0.3", "0.2", "0.1", "0.1", "2", "2", "1", "-2", "9000", "4"}));
  HeightGrid lenient, strict;
  ScriptedOperator op;
  const ScanFileRows r = readScanFileLeniently(dir / "s.dat", lenient, op);
  EXPECT_TRUE(r.read);
  EXPECT_FALSE(r.cutShort());
  EXPECT_EQ(r.held, 2);
  ASSERT_TRUE(readScanFile(dir / "s.dat", strict, op));
  EXPECT_EQ(lenient.z, strict.z);
  EXPECT_EQ(lenient.zmin, strict.zmin);
  EXPECT_EQ(lenient.zmax, strict.zmax);
}

TEST(ScanFileReader, AFailedHeaderDropsTheOldGrid) {
  TempFolder dir;
  dir.write("s.dat", crlf({"0.5", "0.25", "x"}));
  HeightGrid grid;
  grid.gridrows = 2;
  grid.gridsamples = 2;
  grid.allocate();
  ScriptedOperator op;
  op.expectBox(kProblem, Answer::Ok);
  EXPECT_FALSE(readScanFile(dir / "s.dat", grid, op));
  EXPECT_EQ(grid.gridysize, 0.5);
  EXPECT_EQ(grid.gridxsize, 0.25);
  EXPECT_EQ(grid.gridrows, 0);
  EXPECT_TRUE(grid.z.empty());
}

}  // namespace
}  // namespace qv

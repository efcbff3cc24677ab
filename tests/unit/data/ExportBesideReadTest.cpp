#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "TextPipe.h"
#include "data/ExportBesideRead.h"
#include "data/GridArrival.h"
#include "data/GridExport.h"
#include "data/ScanFileReader.h"

namespace qv {
namespace {

using test::readFile;
using test::ScriptedOperator;
using test::TempFolder;
using test::TextPipe;

const MessageBox kProblem{kReadProblemMessage, Buttons::Ok, Icon::Exclamation, 0, {}};

TEST(GridArrival, ARowIsFinalOnceStoredAndTheLastOnlyInACompleteFile) {
  {
    GridArrival a;
    a.made(10);
    ASSERT_TRUE(a.take());
    a.stored(10);
    EXPECT_TRUE(a.waitForRows(9));
    a.letGo();
    // Every row stored, and then the file turned out cut short.
    a.ended(false);
    EXPECT_FALSE(a.waitForRows(10));
    EXPECT_TRUE(a.waitForRows(9));
    EXPECT_FALSE(a.complete());
  }
  {
    GridArrival a;
    a.made(10);
    a.stored(10);
    a.ended(true);
    EXPECT_TRUE(a.take());
    EXPECT_TRUE(a.waitForRows(10));
    EXPECT_TRUE(a.complete());
    a.letGo();
  }
  {
    // A read claiming completeness with rows missing is not believed.
    GridArrival a;
    a.made(10);
    a.stored(8);
    a.ended(true);
    EXPECT_FALSE(a.complete());
    EXPECT_FALSE(a.take());
  }
  for (bool madeFirst : {false, true}) {
    // A read that failed, or changed its grid without waiting, gives no grid.
    GridArrival a;
    if (madeFirst) a.made(4);
    a.ended(false);
    EXPECT_FALSE(a.take()) << madeFirst;
  }
}

TEST(GridArrival, AReadThatEndsShortWaitsForTheExportToLetGo) {
  GridArrival a;
  a.made(4);
  ASSERT_TRUE(a.take());
  std::atomic<bool> passed = false;
  std::thread reader([&] {
    a.ended(false);
    passed = true;  // from here on the reader would change the grid
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(passed);
  EXPECT_FALSE(a.waitForRows(4));  // the export learns the rows will not come
  a.letGo();
  reader.join();
  EXPECT_TRUE(passed);
}

// A data file of rows x cols heights as a scan writes them, some invalid.
std::string scanFileText(int rows, int cols) {
  std::string text = "1.5\r\n3.7\r\n0.01\r\n0.1\r\n" + std::to_string(rows) + "\r\n" +
                     std::to_string(cols) + "\r\n";
  char value[32];
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const double z = (i * 7 + j * 13) % 29 == 0 ? 9999.0 : 0.0013 * ((i * 31 + j * 17) % 97) - 0.05;
      std::snprintf(value, sizeof value, "%.4f\r\n", z);
      text += value;
    }
  return text;
}

const char* const kEndings[] = {".raw", ".dxf", ".bmp", ".stl", ".doc", ".stlb",
                                ".ply", ".png", ".obj", ".tif", ".x3p"};

// The read, slowed a little at every row so that the export runs while rows
// still arrive.
ScanFileRows readBeside(const std::filesystem::path& file, HeightGrid& grid,
                        ExportBesideRead& exporter, ScriptedOperator& op) {
  RowHooks hooks;
  hooks.arrival = &exporter.arrival();
  hooks.progress = [](double) { std::this_thread::sleep_for(std::chrono::microseconds(100)); };
  return readCompleteRows(file, grid, op, hooks);
}

// Several chunks of rows for the exports, several blocks for the reader.
TEST(ExportBesideRead, WritesWhatAnExportAfterTheReadWrites) {
  TempFolder dir;
  dir.write("in.dat", scanFileText(150, 37));
  HeightGrid whole;
  ScriptedOperator op;
  ASSERT_TRUE(readScanFile(dir / "in.dat", whole, op));
  for (const char* ending : kEndings) {
    SCOPED_TRACE(ending);
    const auto format = exportFormatFor(ending);
    ASSERT_TRUE(format);
    std::string error;
    ASSERT_TRUE(exportGrid(whole, *format, dir / (std::string("after") + ending), {}, error));
    HeightGrid grid;
    ExportBesideRead exporter(grid, *format, dir / (std::string("beside") + ending));
    const ScanFileRows rows = readBeside(dir / "in.dat", grid, exporter, op);
    EXPECT_TRUE(rows.read && !rows.cutShort());
    ASSERT_TRUE(exporter.finish());
    ASSERT_TRUE(exporter.written()) << exporter.error();
    EXPECT_EQ(readFile(dir / (std::string("beside") + ending)),
              readFile(dir / (std::string("after") + ending)));
  }
}

// A file found cut short or bad only in its rows: the export beside it is
// dropped with nothing left behind, and the read keeps to its own rules.
TEST(ExportBesideRead, IsDroppedForAFileCutShortOrBad) {
  const std::string good = scanFileText(150, 37);
  // Values one character and a comma each: the reader makes the grid for
  // the rows the file holds, stores all of them, and only then finds the
  // file short of its 150 rows.
  std::string commas = "1\r\n1\r\n0.1\r\n0.1\r\n150\r\n37\r\n";
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 37; ++j) commas += j + 1 < 37 ? "1," : "2\r\n";
  const size_t row100 = good.find("\r\n", good.size() / 3 * 2);
  struct Case {
    const char* name;
    std::string text;
    bool bad;
  } cases[] = {
      {"cut within a row", good.substr(0, good.size() / 4 * 3 + 3), false},
      {"rows all stored, then short", commas, false},
      {"a bad value", good.substr(0, row100) + "\r\n0.1x" + good.substr(row100), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder in;
    in.write("in.dat", c.text);
    HeightGrid expected;
    ScriptedOperator plainOp;
    if (c.bad) plainOp.expectBox(kProblem, Answer::Ok);
    const ScanFileRows plain = readCompleteRows(in / "in.dat", expected, plainOp);
    for (const char* ending : {".doc", ".stl", ".png"}) {
      SCOPED_TRACE(ending);
      TempFolder out;
      HeightGrid grid;
      ScriptedOperator op;
      if (c.bad) op.expectBox(kProblem, Answer::Ok);
      ExportBesideRead exporter(grid, *exportFormatFor(ending), out / (std::string("o") + ending));
      const ScanFileRows rows = readBeside(in / "in.dat", grid, exporter, op);
      EXPECT_FALSE(exporter.finish());
      EXPECT_FALSE(exporter.written());
      EXPECT_TRUE(std::filesystem::is_empty(out.path()));
      EXPECT_EQ(rows.read, plain.read);
      EXPECT_EQ(rows.held, plain.held);
      EXPECT_EQ(grid.gridrows, expected.gridrows);
      EXPECT_EQ(grid.z, expected.z);
    }
  }
}

TEST(ExportBesideRead, LeavesAPipeToTheExportAfterTheRead) {
  const std::string text = scanFileText(5, 3);
  TextPipe pipe(text);
  TempFolder out;
  HeightGrid grid;
  ScriptedOperator op;
  ExportBesideRead exporter(grid, ExportFormat::AsciiTable, out / "o.doc");
  const ScanFileRows rows = readBeside(pipe.path(), grid, exporter, op);
  EXPECT_TRUE(rows.read);
  EXPECT_FALSE(exporter.finish());
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "data/AsciiTableExport.h"
#include "data/BitmapExport.h"
#include "data/DxfExport.h"
#include "data/GridArrival.h"
#include "data/RawExport.h"
#include "data/RowChunks.h"
#include "data/StlExport.h"

namespace qv {
namespace {

using test::readFile;
using test::TempFolder;

// Rows 0 ... rows - 1 through writeRowChunks, each as "row i (lane L)": the
// file and the hooks' calls, or the exception the lanes threw.
struct ChunkRun {
  std::string text;
  std::vector<double> progress;
  bool written = false;
};

ChunkRun runChunks(int first, int rows, int chunkRows, int lanes, const FormatRows& format) {
  TempFolder dir;
  ChunkRun run;
  ExportWriter out(dir / "rows.txt");
  EXPECT_TRUE(out.open());
  RowHooks hooks;
  hooks.progress = [&](double f) { run.progress.push_back(f); };
  writeRowChunks(out, hooks, first, rows, chunkRows, lanes, format);
  run.written = out.finish();
  if (run.written) run.text = readFile(dir / "rows.txt");
  return run;
}

void putRows(RowBlock& block, int lo, int hi) {
  for (int i = lo; i < hi; ++i) {
    const std::string line = "row " + std::to_string(i) + "\n";
    char* o = block.room(line.size());
    line.copy(o, line.size());
    block.advance(o + line.size());
  }
}

// Every row once, in order, whatever the lanes and the chunks; the progress
// goes up row by row on the calling thread.
TEST(RowChunks, WritesEveryRowInOrderWithOneLaneOrTwo) {
  struct Case {
    int first, rows, chunkRows, lanes;
  };
  const Case cases[] = {{0, 1, 4, 2},   {0, 7, 1, 2},  {0, 10, 3, 2}, {0, 12, 3, 2},
                        {0, 100, 7, 2}, {0, 10, 3, 1}, {1, 12, 3, 2}, {1, 1, 3, 2}};
  for (const auto& c : cases) {
    const std::string name =
        "rows " + std::to_string(c.first) + " to " + std::to_string(c.rows - 1) + " in chunks of " +
        std::to_string(c.chunkRows) + ", " + std::to_string(c.lanes) + " lanes";
    std::string expected;
    for (int i = c.first; i < c.rows; ++i) expected += "row " + std::to_string(i) + "\n";
    const ChunkRun run = runChunks(c.first, c.rows, c.chunkRows, c.lanes,
                                   [](RowBlock& b, int, int lo, int hi) { putRows(b, lo, hi); });
    ASSERT_TRUE(run.written) << name;
    EXPECT_EQ(run.text, expected) << name;
    ASSERT_EQ(run.progress.size(), static_cast<size_t>(c.rows - c.first)) << name;
    for (int i = c.first; i < c.rows; ++i)
      EXPECT_DOUBLE_EQ(run.progress[static_cast<size_t>(i - c.first)], (i + 1.0) / c.rows) << name;
  }
}

// A lane that throws stops both (no hang, no abandoned thread) and the
// exception reaches the caller, whichever lane threw it.
TEST(RowChunks, AnExceptionInEitherLaneReachesTheCaller) {
  for (const int badChunk : {0, 1, 4, 5}) {
    EXPECT_THROW(runChunks(0, 40, 4, 2,
                           [&](RowBlock& b, int, int lo, int hi) {
                             if (lo == 4 * badChunk) throw std::runtime_error("bad row");
                             putRows(b, lo, hi);
                           }),
                 std::runtime_error)
        << "chunk " << badChunk;
  }
}

// The exports made on lanes give the same bytes on one lane and on two, on a
// grid of many chunks with points missing here and there.
TEST(RowChunks, ExportsAreTheSameOnOneLaneAndOnTwo) {
  HeightGrid g;
  g.gridxres = 0.01;
  g.gridyres = 0.02;
  g.gridrows = 400;
  g.gridsamples = 120;  // 64 rows a chunk: seven chunks
  g.allocate();
  for (int i = 0; i < g.gridrows; ++i)
    for (int j = 0; j < g.columns(); ++j)
      g.at(j, i) = (i * 31 + j * 17) % 97 == 0
                       ? 10000.0f
                       : 0.0173f * static_cast<float>((i * 7 + j) % 29) - 0.2f;
  g.zmin = -0.2f;
  g.zmax = 0.29f;
  using Writer = void (*)(const HeightGrid&, ExportWriter&, const RowHooks&, int);
  const std::pair<const char*, Writer> writers[] = {{"table", writeAsciiTable},
                                                    {"dxf", writeDxf},
                                                    {"raw", writeRaw},
                                                    {"stl", writeStl},
                                                    {"bitmap", writeBitmap}};
  for (const auto& [name, write] : writers) {
    TempFolder dir;
    std::string texts[2];
    for (int lanes = 1; lanes <= 2; ++lanes) {
      ExportWriter out(dir / name);
      ASSERT_TRUE(out.open());
      write(g, out, {}, lanes);
      ASSERT_TRUE(out.finish()) << name;
      texts[lanes - 1] = readFile(dir / name);
    }
    EXPECT_GT(texts[0].size(), 100000u) << name;
    EXPECT_TRUE(texts[0] == texts[1]) << name << ": the files differ";
  }
}

// With rows still arriving, a chunk is made only once its rows and the row
// after them (which GridRows brings in with them) are final; when they will
// not be, the export ends with RowsMissing.
TEST(RowChunks, MakesAChunkOnlyOnceTheRowsItReadsAreThere) {
  for (int lanes : {1, 2}) {
    SCOPED_TRACE(std::to_string(lanes) + " lanes");
    GridArrival arrival;
    arrival.made(100);
    arrival.stored(10);  // rows 0 ... 9: chunk 0 (rows 0 ... 4, and 5) only
    std::vector<int> made;
    std::mutex madeMutex;
    TempFolder dir;
    ExportWriter out(dir / "rows.txt");
    ASSERT_TRUE(out.open());
    RowHooks hooks;
    hooks.arrival = &arrival;
    bool missing = false;
    std::thread exporter([&] {
      try {
        writeRowChunks(out, hooks, 0, 100, 5, lanes, [&](RowBlock& block, int, int lo, int hi) {
          std::lock_guard lock(madeMutex);
          made.push_back(lo);
          putRows(block, lo, hi);
        });
      } catch (const RowsMissing&) {
        missing = true;
      }
    });
    arrival.ended(false);
    exporter.join();
    EXPECT_TRUE(missing);
    EXPECT_EQ(made, std::vector<int>{0});
  }
}

}  // namespace
}  // namespace qv

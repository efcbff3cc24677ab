#include <gtest/gtest.h>

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ScriptedEventPump.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "VirtualClock.h"
#include "data/BinaryStlExport.h"
#include "data/BitmapExport.h"
#include "data/GeoTiffExport.h"
#include "data/GridExport.h"
#include "data/PlyExport.h"
#include "data/PngHeightMapExport.h"
#include "data/ScanFileReader.h"
#include "data/X3pExport.h"

namespace qv {
namespace {

using test::readFile;
using test::ScriptedEventPump;
using test::TempFolder;
using test::VirtualClock;

const std::filesystem::path kGolden =
    std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests/unit/data/golden";

HeightGrid readGolden(const std::string& name) {
  HeightGrid grid;
  test::ScriptedOperator op;
  EXPECT_TRUE(readScanFile(kGolden / name, grid, op)) << name;
  return grid;
}

std::string exported(const HeightGrid& grid, const std::string& name, const RowHooks& hooks = {}) {
  TempFolder dir;
  std::string error;
  const auto format = exportFormatFor(name);
  EXPECT_TRUE(format.has_value()) << name;
  EXPECT_TRUE(exportGrid(grid, *format, dir / name, hooks, error)) << error;
  return readFile(dir / name);
}

// Grids read from the data files beside the golden files, each export
// compared byte for byte (CR LF line ends, little-endian bitmap header).
TEST(Export, MatchesTheGoldenFiles) {
  struct Case {
    const char* input;
    std::vector<const char*> outputs;
  };
  const Case cases[] = {
      // 2 x 2, all valid: negative values, 12-decimal singles, the example line of the table.
      {"two_by_two.dat",
       {"two_by_two.raw", "two_by_two.stl", "two_by_two.dxf", "two_by_two.doc", "two_by_two.bmp",
        "two_by_two.stlb", "two_by_two.ply", "two_by_two.png", "two_by_two.obj",
        "two_by_two.tif", "two_by_two.x3p"}},
      // 4 x 4 with one invalid value in the middle and an 8000 (valid) in a corner.
      {"invalid_middle.dat",
       {"invalid_middle.raw", "invalid_middle.stl", "invalid_middle.dxf", "invalid_middle.doc",
        "invalid_middle.stlb", "invalid_middle.ply", "invalid_middle.png", "invalid_middle.obj",
        "invalid_middle.tif", "invalid_middle.x3p"}},
      // The alternating diagonal over odd and even rows with an invalid first cell.
      {"diagonal_flag.dat", {"diagonal_flag.raw"}},
      // Stride 16 with one padding byte; an invalid point is black; a grey of exactly .5 rounds up.
      {"five_columns.dat", {"five_columns.bmp"}},
      // 3 x 4 bytes a row is already a multiple of 4: no padding at all.
      {"four_columns.dat", {"four_columns.bmp"}},
  };
  for (const auto& c : cases) {
    const HeightGrid grid = readGolden(c.input);
    for (const char* out : c.outputs)
      EXPECT_EQ(exported(grid, out), readFile(kGolden / out)) << out;
  }
}

TEST(Export, UsesAFullStopWhateverTheLocale) {
  const char* found = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (!found) found = std::setlocale(LC_ALL, "fr_FR.UTF-8");
  const HeightGrid grid = readGolden("two_by_two.dat");
  for (const char* out : {"two_by_two.doc", "two_by_two.stl"})
    EXPECT_EQ(exported(grid, out), readFile(kGolden / out))
        << out << " under " << (found ? found : "C");
  std::setlocale(LC_ALL, "C");
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

HeightGrid grid2x2(double xres, double yres, std::vector<float> rowMajor) {
  HeightGrid g;
  g.gridxres = xres;
  g.gridyres = yres;
  g.gridrows = 2;
  g.gridsamples = 2;
  g.allocate();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) g.at(j, i) = rowMajor[static_cast<size_t>(i * 2 + j)];
  return g;
}

TEST(Export, TheSmallestGridHasTheExpectedShape) {
  const HeightGrid g = grid2x2(0.1, 0.1, {0, 0, 0, 0});
  const auto raw = lines(exported(g, "a.raw"));
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[0], "Object1");
  EXPECT_EQ(raw[1], " 0.1 0.1 0.0 0.1 0.0 0.0 0.0 0.1 0.0");  // cell (1, 1), flag set
  const auto stl = lines(exported(g, "a.stl"));
  ASSERT_EQ(stl.size(), 16u);
  EXPECT_EQ(stl.front(), "solid OBJECT");
  EXPECT_EQ(stl.back(), "endsolid");
  EXPECT_EQ(stl[1], "facet normal 0.0 0.0 0.0");
  EXPECT_EQ(stl[3], "  vertex 0.10000000149 0.10000000149 0.0");
  EXPECT_EQ(lines(exported(g, "a.doc")).size(), 4u);
  const auto dxf = lines(exported(g, "a.dxf"));
  ASSERT_EQ(dxf.size(), 4u + 4 * 8 + 4);
  EXPECT_EQ(dxf.back(), "EOF");
  EXPECT_EQ(exported(g, "a.bmp").size(), 70u);
}

TEST(Export, RowPositionGoesFirstInDxfAndStlAndColumnPositionFirstInRaw) {
  // Rows 0.05 apart, columns 0.1 apart: which number is which shows.
  const HeightGrid g = grid2x2(0.1, 0.05, {0, 0, 0, -0.0125f});
  EXPECT_EQ(lines(exported(g, "a.doc"))[3], "0.05 0.1 -0.0125");
  const auto dxf = lines(exported(g, "a.dxf"));
  EXPECT_EQ(dxf[4 + 3 * 8 + 3], "0.05");  // group 10 of the fourth point
  EXPECT_EQ(dxf[4 + 3 * 8 + 5], "0.1");   // group 20
  EXPECT_EQ(lines(exported(g, "a.stl"))[3],
            "  vertex 0.050000000745 0.10000000149 -0.012500000186");
  EXPECT_EQ(lines(exported(g, "a.raw"))[1].substr(0, 16), " 0.1 0.05 -0.012");
}

TEST(Export, GreyLevelsAreClampedAndAFlatGridIsBlack) {
  struct Case {
    float z, zmin, zmax;
    int grey;
  };
  const Case cases[] = {
      {0, 0, 1, 0},  {1, 0, 1, 255},      {0.5f, 0, 1, 128}, {0.25f, 0, 1, 64},
      {-1, 0, 1, 0}, {2, 0, 1, 255},      {9000, 0, 1, 0},   {8000, 0, 8000, 255},
      {3, 3, 3, 0},  {0, 5000, -5000, 0}, {1, 2, 1, 0},      {-0.3f, -0.3f, 0.5f, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(greyLevel(c.z, c.zmin, c.zmax), c.grey) << c.z << " in " << c.zmin << ".." << c.zmax;
}

// The grey level's rule worked out the plain way: 255 (z - zmin) / (zmax -
// zmin), clamped, rounded half up.
int plainGreyLevel(float z, float zmin, float zmax) {
  if (z > kInvalidHeight || !(zmax > zmin)) return 0;
  const double g = 255.0 * (static_cast<double>(z) - zmin) / (static_cast<double>(zmax) - zmin);
  return static_cast<int>(std::floor((g > 0 ? (g < 255 ? g : 255.0) : 0.0) + 0.5));
}

// The bitmap works its levels out faster than that; heights on and beside
// every rounding edge, inside and outside zmin ... zmax, get the same level.
TEST(Export, GreyLevelsFollowTheRuleAtEveryRoundingEdge) {
  const std::pair<float, float> ranges[] = {
      {0, 1},        {0, 2},          {-0.3f, 0.5f},     {0, 255},      {0, 0.7f},
      {-8000, 8000}, {0.1f, 0.1001f}, {-1e-30f, 1e-30f}, {1e30f, 3e38f}};
  for (const auto& [zmin, zmax] : ranges)
    for (int k = -2; k <= 257; ++k) {
      // The height where g is k + 0.5, and the floats around it.
      const double range = static_cast<double>(zmax) - zmin;
      float z = static_cast<float>(zmin + (k + 0.5) * range / 255);
      for (int step = 0; step < 3; ++step) z = std::nextafter(z, -HUGE_VALF);
      for (int step = 0; step < 7; ++step, z = std::nextafter(z, HUGE_VALF))
        ASSERT_EQ(greyLevel(z, zmin, zmax), plainGreyLevel(z, zmin, zmax))
            << z << " in " << zmin << ".." << zmax;
    }
}

TEST(Export, HeightLevelsSpanOneTo65535AndZeroIsNoMeasurement) {
  struct Case {
    float z, zmin, zmax;
    int level;
  };
  const Case cases[] = {
      {-0.5f, -0.5f, 0.5f, 1},
      {0.5f, -0.5f, 0.5f, 65535},
      {0, -0.5f, 0.5f, 32768},
      {-1, -0.5f, 0.5f, 1},
      {1, -0.5f, 0.5f, 65535},
      {9000, -0.5f, 0.5f, 0},
      {8000, 0, 8000, 65535},
      {3, 3, 3, 1},
      {0, 5000, -5000, 1},
      // 16 levels to the inch: a quarter level rounds down, a half up.
      {0.015625f, 0, 4095.875f, 1},
      {0.03125f, 0, 4095.875f, 2},
      {4095.84375f, 0, 4095.875f, 65535},
  };
  for (const auto& c : cases)
    EXPECT_EQ(heightLevel(c.z, c.zmin, c.zmax), c.level)
        << c.z << " in " << c.zmin << ".." << c.zmax;
}

TEST(Export, RefusesGridsTheBinaryFormatsCannotHold) {
  HeightGrid big;  // counts only: the checks come before any height is read
  big.gridrows = 46341;
  big.gridsamples = 46342;
  EXPECT_TRUE(binaryStlFits(big));  // 2 x 46340 x 46341 triangles: just within 32 bits
  EXPECT_TRUE(plyFits(big));
  big.gridsamples = 46343;
  EXPECT_FALSE(binaryStlFits(big));
  big.gridrows = big.gridsamples = 65537;
  EXPECT_FALSE(plyFits(big));
  big.gridrows = big.gridsamples = 32000;  // 4.1 GB of floats: within 32-bit offsets
  EXPECT_TRUE(geoTiffFits(big));
  big.gridrows = big.gridsamples = 33000;  // 4.4 GB
  EXPECT_FALSE(geoTiffFits(big));
  big.gridrows = big.gridsamples = 23170;  // 4.295e9 bytes of doubles and room for the rest
  EXPECT_TRUE(x3pFits(big));
  big.gridrows = big.gridsamples = 23171;  // past 32-bit zip offsets
  EXPECT_FALSE(x3pFits(big));

  TempFolder dir;
  HeightGrid empty;
  empty.gridsamples = 3;  // no rows: a PNG has no picture to hold
  std::string error;
  EXPECT_FALSE(exportGrid(empty, ExportFormat::PngHeightMap, dir / "a.png", {}, error));
  EXPECT_EQ(error,
            "Could not write " + (dir / "a.png").string() + ": the grid has no points for a PNG");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
}

TEST(Export, ChoosesTheFormatByTheLastFourCharacters) {
  struct Case {
    const char* name;
    std::optional<ExportFormat> format;
  };
  const Case cases[] = {
      {"scan.raw", ExportFormat::Raw},
      {"SCAN.DXF", ExportFormat::Dxf},
      {"x.Bmp", ExportFormat::Bitmap},
      {"a.b.stl", ExportFormat::Stl},
      {"t.doc", ExportFormat::AsciiTable},
      {"scan.txt", std::nullopt},
      {"scan.docx", std::nullopt},
      {"raw", std::nullopt},
      {".raw", ExportFormat::Raw},
      {"scan", std::nullopt},
      {"m.stlb", ExportFormat::BinaryStl},
      {"M.STLB", ExportFormat::BinaryStl},
      {".stlb", ExportFormat::BinaryStl},
      {"stlb", std::nullopt},
      {"m.stlx", std::nullopt},
      {"m.ply", ExportFormat::Ply},
      {"M.Png", ExportFormat::PngHeightMap},
      {"mesh.OBJ", ExportFormat::Obj},
      {"dem.Tif", ExportFormat::GeoTiff},
      {"dem.tiff", std::nullopt},
      {"surface.X3P", ExportFormat::X3p},
      {"surface.x3pz", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(exportFormatFor(c.name), c.format) << c.name;
}

TEST(Export, ReportsProgressBeforeEachRowAndLetsEventsRunEvery50Rows) {
  HeightGrid g;
  g.gridrows = 120;
  g.gridsamples = 3;
  g.gridxres = g.gridyres = 0.1;
  g.allocate();
  struct Case {
    const char* name;
    int firstRow;
    int eventRuns;
    int steps;  // rows, or both passes (the PLY's and OBJ's vertices and faces, the X3P's
                // checksums and heights)
  };
  const Case cases[] = {
      {"a.doc", 0, 3, 120}, {"a.dxf", 0, 3, 120},  {"a.bmp", 0, 3, 120}, {"a.raw", 1, 2, 120},
      {"a.stl", 1, 2, 120}, {"a.stlb", 1, 2, 120}, {"a.png", 0, 3, 120}, {"a.ply", 0, 5, 239},
      {"a.obj", 0, 5, 239}, {"a.tif", 0, 3, 120},  {"a.x3p", 0, 5, 240},
  };
  for (const auto& c : cases) {
    VirtualClock clock;
    ScriptedEventPump events(clock);  // no actions: it only counts the runs
    std::vector<double> progress;
    int opened = 0;
    RowHooks hooks;
    hooks.opened = [&] { ++opened; };
    hooks.progress = [&](double f) { progress.push_back(f); };
    hooks.events = &events;
    exported(g, c.name, hooks);
    EXPECT_EQ(opened, 1) << c.name;
    EXPECT_EQ(events.runs, c.eventRuns) << c.name;
    ASSERT_EQ(progress.size(), static_cast<size_t>(c.steps - c.firstRow)) << c.name;
    EXPECT_DOUBLE_EQ(progress.front(), (c.firstRow + 1.0) / c.steps) << c.name;
    EXPECT_DOUBLE_EQ(progress.back(), 1.0) << c.name;
  }
}

TEST(Export, ABitmapOverALongerFileLeavesNoStaleBytes) {
  TempFolder dir;
  dir.write("old.bmp", std::string(5000, 'x'));
  const HeightGrid g = grid2x2(1, 1, {0, 1, 2, 3});
  std::string error;
  ASSERT_TRUE(exportGrid(g, ExportFormat::Bitmap, dir / "old.bmp", {}, error));
  EXPECT_EQ(std::filesystem::file_size(dir / "old.bmp"), 70u);
}

TEST(Export, AFailureNamesTheFileAndLeavesNothingBehind) {
  TempFolder dir;
  const HeightGrid g = grid2x2(1, 1, {0, 1, 2, 3});
  std::string error;
  // No such folder: the file cannot be created.
  const auto missing = dir / "none" / "a.stl";
  EXPECT_FALSE(exportGrid(g, ExportFormat::Stl, missing, {}, error));
  EXPECT_EQ(error, "Could not write " + missing.string() + ": No such file or directory");
  // A folder in the way: everything is written, the rename fails, the folder stays.
  std::filesystem::create_directory(dir / "in.doc");
  std::filesystem::create_directory(dir / "in.doc" / "keep");
  EXPECT_FALSE(exportGrid(g, ExportFormat::AsciiTable, dir / "in.doc", {}, error));
  EXPECT_EQ(error.rfind("Could not write " + (dir / "in.doc").string() + ": ", 0), 0u) << error;
  EXPECT_TRUE(std::filesystem::exists(dir / "in.doc" / "keep"));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary left
}

// A disk that fills while a block is being written (here: the process's file
// size limit) fails the export: the old file stays and no temporary is left.
TEST(Export, ADiskThatFillsPartWayFailsTheExportAndKeepsTheOldFile) {
  TempFolder dir;
  HeightGrid g;
  g.gridxres = g.gridyres = 0.01;
  g.gridrows = g.gridsamples = 500;
  g.allocate();
  for (int i = 0; i < 500; ++i)
    for (int j = 0; j < 500; ++j) g.at(j, i) = 0.1234f * static_cast<float>((i * 7 + j) % 13);
  dir.write("old.doc", "kept");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 2'500'000;  // two blocks and a half of a table of some 5 MB
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = exportGrid(g, ExportFormat::AsciiTable, dir / "old.doc", {}, error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(written);
  EXPECT_EQ(error.rfind("Could not write " + (dir / "old.doc").string() + ": ", 0), 0u) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(dir.read("old.doc"), "kept");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // no temporary left
}

TEST(Export, RefusesAGridWhoseCountsDoNotMatchItsHeights) {
  TempFolder dir;
  HeightGrid g = grid2x2(1, 1, {0, 1, 2, 3});
  g.gridrows = 3;  // as between a scan's resizing and its setting of the rows
  std::string error;
  EXPECT_FALSE(exportGrid(g, ExportFormat::Raw, dir / "a.raw", {}, error));
  EXPECT_EQ(error, "Could not write " + (dir / "a.raw").string() + ": the scan data is incomplete");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.raw"));
}

}  // namespace
}  // namespace qv

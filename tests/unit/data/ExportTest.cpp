#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <clocale>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ScriptedEventPump.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "VirtualClock.h"
#include "data/BinaryStlExport.h"
#include "data/BitmapExport.h"
#include "data/ExportWriter.h"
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

// The PNG's rows are filtered on two lanes, each taking the next 512 rows:
// the file is the same on one lane, and its pixels are the heights' levels
// (read back through zlib, which did not write them).
TEST(Export, APngIsTheSameOnOneLaneAndOnTwo) {
  HeightGrid g;
  g.gridxres = g.gridyres = 0.01;
  g.gridrows = 1101;  // three parts for the lanes, the last one short
  g.gridsamples = 157;
  g.allocate();
  for (int i = 0; i < g.gridrows; ++i)
    for (int j = 0; j < g.columns(); ++j)
      g.at(j, i) = (i * 31 + j * 17) % 97 == 0 ? 10000.0f
                                               : 0.01f * static_cast<float>((i * i + 7 * j) % 53);
  g.zmin = 0;
  g.zmax = 0.52f;
  TempFolder dir;
  std::string files[2];
  for (int lanes = 1; lanes <= 2; ++lanes) {
    ExportWriter out(dir / "a.png");
    ASSERT_TRUE(out.open());
    writePngHeightMap(g, out, {}, lanes);
    ASSERT_TRUE(out.finish());
    files[lanes - 1] = readFile(dir / "a.png");
  }
  EXPECT_TRUE(files[0] == files[1]) << "the files differ";
  // The zlib stream of the IDAT chunks, inflated, is every row filtered.
  std::string stream;
  for (size_t at = 8; at + 8 <= files[1].size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(files[1].data() + at);
    const size_t length = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
    if (files[1].compare(at + 4, 4, "IDAT") == 0) stream += files[1].substr(at + 8, length);
    at += 12 + length;
  }
  const size_t rowBytes = 1 + 2 * static_cast<size_t>(g.columns());
  std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(g.gridrows));
  uLongf size = static_cast<uLongf>(pixels.size());
  ASSERT_EQ(uncompress(pixels.data(), &size, reinterpret_cast<const Bytef*>(stream.data()),
                       static_cast<uLong>(stream.size())),
            Z_OK);
  ASSERT_EQ(size, pixels.size());
  // The rows filtered in one call (blocks of rows beyond the first) are the same bytes.
  std::vector<unsigned char> inOneCall(pixels.size());
  filterPngRows(g, 0, g.gridrows, inOneCall.data());
  EXPECT_TRUE(inOneCall == pixels);
  for (int k = 0; k < g.gridrows; ++k) {
    const unsigned char* line = pixels.data() + rowBytes * static_cast<size_t>(k);
    ASSERT_EQ(line[0], 1) << "row " << k;  // Sub
    std::uint16_t left = 0;
    for (int j = 0; j < g.columns(); ++j) {
      const auto hi = static_cast<unsigned char>(line[1 + 2 * j] + (left >> 8));
      const auto lo = static_cast<unsigned char>(line[2 + 2 * j] + (left & 0xFF));
      left = static_cast<std::uint16_t>(hi << 8 | lo);
      // The top row of the picture is the last scan line.
      ASSERT_EQ(left, heightLevel(g.at(j, g.gridrows - 1 - k), g.zmin, g.zmax))
          << "row " << k << ", column " << j;
    }
  }
}

// The PNG's rows work their levels out faster than heightLevel; heights on
// and beside every rounding edge, inside and outside zmin ... zmax, invalid
// ones and flat or empty ranges give the same levels, through the Sub filter.
TEST(Export, PngRowsHoldTheLevelsOfTheRuleAtEveryRoundingEdge) {
  // Among them, ranges where a multiplication by 65534 / (zmax - zmin) and
  // the division disagree (0.175 in 0 ... 0.7: level 16385, not 16384).
  const std::pair<float, float> ranges[] = {
      {0, 1},           {-0.3f, 0.5f},  {0, 65534}, {-8000, 8000},  {0.1f, 0.1001f},
      {-1e-30f, 1e-30f}, {1e30f, 3e38f}, {3, 3},     {5000, -5000}, {0, 0.7f},
      {-2.5f, 3.7f}};
  for (const auto& [zmin, zmax] : ranges) {
    std::vector<float> z;
    const double range = static_cast<double>(zmax) - zmin;
    for (int k = -2; k <= 65535; ++k) {
      // The height where v is k + 0.5, and the floats around it.
      float h = static_cast<float>(zmin + (k + 0.5) * range / 65534);
      for (int step = 0; step < 3; ++step) h = std::nextafter(h, -HUGE_VALF);
      for (int step = 0; step < 7; ++step, h = std::nextafter(h, HUGE_VALF)) z.push_back(h);
    }
    // Heights well away from the range (the 0 the preview leaves where nothing was measured).
    for (float h : {0.0f, -1.0f, 100.0f, zmin + 2.0f, 9000.0f, std::numeric_limits<float>::quiet_NaN()})
      z.push_back(h);
    // One row of a grid: row-major and column-major are the same.
    const int cols = static_cast<int>(z.size());
    HeightGrid g;
    g.gridrows = 1;
    g.gridsamples = cols;
    g.zmin = zmin;
    g.zmax = zmax;
    g.z = z;
    std::vector<unsigned char> line(1 + 2 * z.size());
    filterPngRows(g, 0, 1, line.data());
    std::uint16_t left = 0;
    for (int j = 0; j < cols; ++j) {
      const auto hi = static_cast<unsigned char>(line[1 + 2 * j] + (left >> 8));
      const auto lo = static_cast<unsigned char>(line[2 + 2 * j] + (left & 0xFF));
      left = static_cast<std::uint16_t>(hi << 8 | lo);
      ASSERT_EQ(left, heightLevel(z[static_cast<size_t>(j)], zmin, zmax))
          << z[static_cast<size_t>(j)] << " in " << zmin << ".." << zmax;
    }
  }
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

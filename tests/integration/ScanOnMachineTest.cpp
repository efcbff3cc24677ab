// Whole scans on the simulated machine in virtual time.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "FaultSwitch.h"
#include "ManualRedrawTimer.h"
#include "RecordingSurface.h"
#include "ScanRig.h"
#include "data/GridExport.h"
#include "data/ScanFileReader.h"
#include "preview/RedrawScheduler.h"
#include "scan/RasterScan.h"
#include "scan/ScanResumePoint.h"
#include "text/NumberText.h"

namespace qv::test {
namespace {

std::vector<std::string> fileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::string text = readFile(file);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string scanInfo(const ScanRig& rig) {
  const ScanOptions& o = rig.control.scanOptions;
  return scanInfoText(planScan(rig.area(), rig.settings, o.serpentine, o.machineEstimate));
}

// The scan information box, answered.
MessageBox infoBox(const ScanRig& rig) {
  return {scanInfo(rig), Buttons::OkCancel, Icon::Information, 0, {}};
}

// A PGM height image (16 bits, plain) of `size` x `size` pixels.
void writeImage(const std::filesystem::path& file, int size, double (*grey)(double u, double v)) {
  std::ofstream out(file);
  out << "P2\n" << size << ' ' << size << "\n65535\n";
  for (int r = 0; r < size; ++r) {
    for (int c = 0; c < size; ++c) {
      const double u = (c + 0.5) / size, v = 1 - (r + 0.5) / size;  // top row: far side
      out << static_cast<int>(std::lround(std::clamp(grey(u, v), 0.0, 1.0) * 65535)) << ' ';
    }
    out << '\n';
  }
}

// What one whole scan measured against the machine's truth.
struct Fidelity {
  double rms = 0;       // height error at the cells' nominal positions
  double worst = 0;
  double mean = 0;      // the constant part: the Z reference's rounding and noise
  double trueRms = 0;   // height error at the positions where the samples were really taken
  double trueWorst = 0;
  double offsetX = 0;   // mean of (true sample X - nominal column X), inches
  double offsetSpread = 0;  // smallest to largest offset
  // The shift along X that brings the stored rows closest to the surface, for
  // the rows stroked forward and those stroked back (0 when there are none).
  double shift[2] = {0, 0};
  // Placed scans: the error of a straight line between the true samples.
  double floorRms = 0;
  int valid = 0;
  int invalid = 0;
};

// The row was measured by a stroke from the high end (a serpentine scan's
// every second stroke, the first one forward).
bool strokedBack(const ScanRig& rig, int row) {
  return rig.control.scanOptions.serpentine && (row + 1) % 2 == 1;
}

// The shift of the rows of one direction that fits the surface best, to a
// hundredth of a column. The heights' constant error (the Z reference's
// rounding) is left out.
double bestShift(ScanRig& rig, const sim::WorldPoint& corner, double base, bool back) {
  const HeightGrid& g = rig.grid;
  double best = 0, bestVariance = INFINITY;
  for (int n = -300; n <= 300; ++n) {
    const double shift = n * 0.01 * g.gridxres;
    double sum = 0, sum2 = 0;
    int count = 0;
    for (int i = 0; i < g.gridrows; ++i) {
      if (strokedBack(rig, i) != back) continue;
      for (int j = 0; j < g.columns(); ++j) {
        if (g.at(j, i) > kInvalidHeight) continue;
        const double e = g.at(j, i) - (rig.machine.surfaceHeight(corner.x + j * g.gridxres + shift,
                                                                 corner.y + i * g.gridyres) -
                                       base);
        sum += e;
        sum2 += e * e;
        ++count;
      }
    }
    const double variance = count > 0 ? sum2 / count - (sum / count) * (sum / count) : 0;
    if (variance < bestVariance) {
      bestVariance = variance;
      best = shift;
    }
  }
  return best;
}

// Checks the file against the grid and the samples' truth, and measures the heights.
Fidelity examine(ScanRig& rig, int expectedRows, bool outOfRangeAllowed = false) {
  Fidelity f;
  const HeightGrid& g = rig.grid;
  const int cols = g.columns();
  const auto lines = fileLines(rig.dataFile());
  const bool placed = rig.control.scanOptions.placesSamples();
  EXPECT_EQ(lines.size(), 6u + static_cast<size_t>(expectedRows) * cols);
  if (lines.size() != 6u + static_cast<size_t>(expectedRows) * cols) return f;
  const sim::WorldPoint corner = rig.machine.position();  // back at the corner
  const double base = rig.machine.surfaceHeight(corner.x, corner.y);
  double sum = 0, sum2 = 0, tsum2 = 0, osum = 0;
  double omin = 1e9, omax = -1e9;
  float zmin = 5000, zmax = -5000;
  for (int i = 0; i < expectedRows; ++i) {
    const auto& burst = rig.bursts.at(i);
    EXPECT_EQ(burst.size(), static_cast<size_t>(g.gridsamples));
    for (int j = 0; j < cols; ++j) {
      const double inFile = val(lines[6 + static_cast<size_t>(i) * cols + j]);
      // The sample the plan assigns to the column (placed scans take the
      // pair around it; the nearer one is within a column of this).
      const sim::BurstTruth& sample = burst[static_cast<size_t>(g.gridskip + j)];
      const double nx = corner.x + j * g.gridxres, ny = corner.y + i * g.gridyres;
      const double offset = sample.probe.x - nx;
      osum += offset;
      omin = std::min(omin, offset);
      omax = std::max(omax, offset);
      if (inFile > kInvalidHeight) {
        ++f.invalid;
        // The grid keeps the marker the file has (a float holds it to 0.001).
        EXPECT_NEAR(g.at(j, i), inFile, 0.001) << j << "," << i;
        if (!outOfRangeAllowed && !placed) {
          EXPECT_TRUE(sample.hole) << j << "," << i;
        }
        continue;
      }
      ++f.valid;
      if (!placed) {
        EXPECT_FALSE(sample.hole) << j << "," << i;
      }
      EXPECT_NEAR(g.at(j, i), inFile, 0.00006) << j << "," << i;
      zmin = std::min(zmin, g.at(j, i));
      zmax = std::max(zmax, g.at(j, i));
      const double e = g.at(j, i) - (rig.machine.surfaceHeight(nx, ny) - base);
      sum += e;
      sum2 += e * e;
      f.worst = std::max(f.worst, std::abs(e));
      if (!placed) {
        const double te = g.at(j, i) - (sample.surface - base);
        tsum2 += te * te;
        f.trueWorst = std::max(f.trueWorst, std::abs(te));
      }
    }
  }
  if (placed) {
    // The error at the true sample: every sample of the stored part of the
    // strokes against the surface under it, heights as the scan takes them.
    int n = 0;
    const double reference = rig.zero.zeroreading + rig.axes.workpos[2];
    for (int i = 0; i < expectedRows; ++i)
      for (size_t k = 0; k < rig.bursts.at(i).size(); ++k) {
        const sim::BurstTruth& sample = rig.bursts.at(i)[k];
        const MeasurementRecord& r = rig.burstRecords.at(i)[k];
        if (r.status != 0 || sample.probe.x < corner.x || sample.probe.x > corner.x + g.gridxsize)
          continue;
        const double te = reference - r.distance / 25.4 - (sample.surface - base);
        tsum2 += te * te;
        f.trueWorst = std::max(f.trueWorst, std::abs(te));
        ++n;
      }
    f.trueRms = n > 0 ? std::sqrt(tsum2 / n) : 0;
    // What a straight line between the true samples around each column
    // leaves of the surface's detail: placing cannot do better.
    double isum = 0;
    int in = 0;
    for (int i = 0; i < expectedRows; ++i) {
      const auto& b = rig.bursts.at(i);
      for (int j = 0; j < cols; ++j) {
        const double nx = corner.x + j * g.gridxres, ny = corner.y + i * g.gridyres;
        for (size_t k = 0; k + 1 < b.size(); ++k) {
          const double x0 = b[k].probe.x, x1 = b[k + 1].probe.x;
          if ((nx - x0) * (nx - x1) <= 0 && x0 != x1 && !b[k].hole && !b[k + 1].hole) {
            const double fraction = (nx - x0) / (x1 - x0);
            const double e = b[k].surface + (b[k + 1].surface - b[k].surface) * fraction -
                             rig.machine.surfaceHeight(nx, ny);
            isum += e * e;
            ++in;
            break;
          }
        }
      }
    }
    f.floorRms = std::sqrt(isum / std::max(in, 1));
  }
  if (f.valid > 0) {
    f.mean = sum / f.valid;
    f.rms = std::sqrt(sum2 / f.valid);
    if (!placed) f.trueRms = std::sqrt(tsum2 / f.valid);
    EXPECT_FLOAT_EQ(g.zmin, zmin);
    EXPECT_FLOAT_EQ(g.zmax, zmax);
  }
  f.offsetX = osum / (static_cast<double>(expectedRows) * cols);
  f.offsetSpread = omax - omin;
  f.shift[0] = bestShift(rig, corner, base, false);
  if (rig.control.scanOptions.serpentine) f.shift[1] = bestShift(rig, corner, base, true);
  return f;
}

void report(const std::string& name, const Fidelity& f, double xres, bool placed) {
  std::printf(
      "[fidelity] %-17s valid %4d invalid %3d | height error at cell: rms %.5f worst %.5f mean "
      "%+.5f | at true sample: rms %.5f worst %.5f\n",
      name.c_str(), f.valid, f.invalid, f.rms, f.worst, f.mean, f.trueRms, f.trueWorst);
  if (placed)
    std::printf(
        "[fidelity] %-17s between true samples: rms %.5f | best-fit shift: forward %+.2f "
        "columns, back %+.2f columns\n",
        name.c_str(), f.floorRms, f.shift[0] / xres, f.shift[1] / xres);
  else
    std::printf(
        "[fidelity] %-17s X offset %+.5f in (%+.2f columns), spread %.5f in | best-fit shift "
        "%+.2f columns\n",
        name.c_str(), f.offsetX, f.offsetX / xres, f.offsetSpread, f.shift[0] / xres);
}

struct SurfaceCase {
  const char* name;
  sim::SurfaceKind kind;
  double (*grey)(double u, double v);
  double low, high;
  // Height error at the cells' nominal positions, inches: where the surface
  // slopes or steps, the samples' offset along X shows in it.
  double rmsBound;
  // A shift along X shows in the heights: not on a plane (the same as a
  // constant) nor on a step between columns (nothing moves until the step
  // crosses one).
  bool showsShift;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

double tilted(double u, double v) { return 0.7 * u + 0.3 * v; }
// The edge halfway between two columns.
double step(double u, double) { return u < 0.515 ? 0.0 : 1.0; }
double dome(double u, double v) {
  const double r2 = ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) / 0.16;
  return r2 < 1 ? 1 - r2 : 0;
}

// How the scan places its samples, and what it must then reach.
struct PlacementCase {
  const char* name;
  bool truePositions;
  bool serpentine;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// What the calibration finds on the simulated machine, once.
double calibratedLatencyMs() {
  static const double latency = [] {
    ScanRig rig;
    rig.start();
    const CalibrationResult r = rig.calibrateOverRelief();
    EXPECT_FALSE(r.refusal);
    return r.latencyMs;
  }();
  return latency;
}

class WholeScan : public ::testing::TestWithParam<std::tuple<SurfaceCase, PlacementCase>> {};

TEST_P(WholeScan, GridFollowsTheSurface) {
  const auto& [c, placement] = GetParam();
  sim::MachineSettings ms = ScanRig::virtualMachine();
  TempFolder images;
  ms.surface.kind = c.kind;
  ms.surface.low = c.low;
  ms.surface.high = c.high;
  if (c.grey) {
    ms.surface.image = images / "surface.pgm";
    writeImage(ms.surface.image, 341, c.grey);
    // A margin around the scanned area: placed columns at its edges take
    // samples from beyond it.
    ms.surface.x = ms.surface.y = -0.02;
    ms.surface.width = ms.surface.length = 0.34;
  }
  ScanRig rig(ms);
  rig.start();
  rig.control.scanOptions.truePositions = placement.truePositions;
  rig.control.scanOptions.serpentine = placement.serpentine;
  rig.control.scanOptions.latencyMs = calibratedLatencyMs();
  rig.zeroAll();
  rig.recordBursts();
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  rig.op.verifyDone();

  EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Completed"}));
  EXPECT_TRUE(rig.flags.havedata);
  EXPECT_FALSE(rig.flags.scanning);
  EXPECT_EQ(rig.grid.gridrows, 30);
  EXPECT_EQ(rig.grid.columns(), 31);
  EXPECT_EQ(rig.state.lastrow, 29);
  EXPECT_EQ(rig.state.lastcol, 30);
  const Fidelity f = examine(rig, 30);
  report(std::string(c.name) + "/" + placement.name, f, rig.settings.xResolution,
         rig.control.scanOptions.placesSamples());
  const double xres = rig.settings.xResolution;
  if (!rig.control.scanOptions.placesSamples()) {
    EXPECT_LT(f.rms, c.rmsBound);
    // Against the surface where each sample was really taken, only the
    // probe's noise and the Z reference's rounding to 0.001 remain.
    EXPECT_LT(f.trueRms, 0.0005);
    EXPECT_LT(f.trueWorst, 0.001);
    // Every column's sample lies the same distance from the column, within
    // three columns (the stroke's ramp is timed, not measured).
    EXPECT_LT(std::abs(f.offsetX), 3 * xres);
    EXPECT_LT(f.offsetSpread, 0.1 * xres);
  } else {
    EXPECT_LT(f.trueRms, 0.0005);
    // Within half as much again as the probe's noise or the detail the
    // samples' spacing misses, whichever is larger.
    EXPECT_LT(f.rms, 1.5 * std::max(f.trueRms, f.floorRms));
    // The stored rows lie where the surface is, in both directions.
    if (c.showsShift) {
      EXPECT_LT(std::abs(f.shift[0]), 0.1 * xres);
      EXPECT_LT(std::abs(f.shift[1]), 0.1 * xres);
    }
  }
  // Back at the corner; the priority was raised for each stroke only.
  EXPECT_NEAR(rig.servo->motion.getposition(1), rig.state.scanhome1, 1e-9);
  EXPECT_NEAR(rig.servo->motion.getposition(0), rig.state.scanhome2, 1e-9);
  EXPECT_EQ(rig.priority.calls.size(), 2u * 31);
  EXPECT_EQ(rig.machine.protocolMisuse(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, WholeScan,
    ::testing::Combine(
        ::testing::Values(
            SurfaceCase{"flat", sim::SurfaceKind::Flat, nullptr, 0, 0, 0.0005, false},
            SurfaceCase{"tilted", sim::SurfaceKind::Image, tilted, 0, 0.05, 0.005, false},
            SurfaceCase{"step", sim::SurfaceKind::Image, step, 0, 0.05, 0.02, false},
            SurfaceCase{"dome", sim::SurfaceKind::Image, dome, 0, 0.05, 0.008, true},
            SurfaceCase{"relief", sim::SurfaceKind::Demo, nullptr, 0, 0, 0.06, true}),
        ::testing::Values(PlacementCase{"plain", false, false},
                          PlacementCase{"placed", true, false},
                          PlacementCase{"serpentine", false, true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The machine where it stands: the three axes' real positions.
std::vector<double> whereItStands(ScanRig& rig) {
  return {rig.machine.axisInches(0), rig.machine.axisInches(1), rig.machine.axisInches(2)};
}

void expectSamePlace(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-4) << "axis " << k;
}

TEST(RasterScan, TheLensRangeIsReadAgainWhenTheScanStarts) {
  ScanRig rig;
  rig.start();
  rig.zeroAll();
  LensRecord lens{};
  ASSERT_TRUE(rig.probe.FifoGetLens(static_cast<std::uint8_t>(rig.settings.lensNumber), lens));
  ASSERT_LT(lens.minDistance(), lens.maxDistance());
  rig.probe.lensmin = 1;  // a range left from another lens
  rig.probe.lensmax = 2;
  rig.op.expectBox(infoBox(rig), Answer::Cancel);
  rig.scan();
  rig.op.verifyDone();
  EXPECT_EQ(rig.probe.lensmin, lens.minDistance());
  EXPECT_EQ(rig.probe.lensmax, lens.maxDistance());
}

// After each stroke the strip tells the time left, and after the scan the
// data's size and heights. The time told is the time the scan then took, to
// the second it is rounded up to.
TEST(RasterScan, TheStripTellsTheTimeLeftThenTheSizeAndHeights) {
  ScanRig rig;
  rig.start();
  rig.zeroAll();
  std::vector<double> at;
  rig.status.onNote = [&] { at.push_back(rig.machine.now()); };
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  rig.op.verifyDone();
  ASSERT_EQ(rig.status.notes.size(), 32u) << "the warm-up stroke, 30 rows, the summary";
  const double last = at[30];
  for (size_t k = 0; k <= 30; ++k) {
    const std::string& note = rig.status.notes[k];
    int told = -1;
    ASSERT_EQ(std::sscanf(note.c_str(), "%d s left", &told), 1) << note;
    const double took = last - at[k];
    EXPECT_GE(told, took - 0.5) << "after stroke " << k << ": " << note;
    EXPECT_LE(told, took + 1.5) << "after stroke " << k << ": " << note;
  }
  EXPECT_EQ(rig.status.notes[30], "0 s left");
  char expected[128];
  std::snprintf(expected, sizeof expected,
                "X 0.3 x Y 0.3 in, 30 rows x 31 columns, z %.4f to %.4f in", rig.grid.zmin,
                rig.grid.zmax);
  EXPECT_EQ(rig.status.notes.back(), expected);
  EXPECT_LT(rig.grid.zmin, rig.grid.zmax) << "the relief has heights";
}

// The machine's estimate is the time the scan takes on the simulated
// machine (within 0.1 s: the waits and position checks are not in it), where
// the long-standing formula is 41 % over for the default scan,
// 74 % for its serpentine strokes and 43 % under for a single row.
TEST(RasterScan, TheMachineEstimateIsTheTimeTheScanTakes) {
  struct Case {
    const char* what;
    float ySize, xSize, rapidSpeed;
    bool serpentine;
  };
  const Case cases[] = {
      {"the default scan", 0.3f, 0.3f, 650, false},
      {"serpentine", 0.3f, 0.3f, 650, true},
      {"serpentine, an even count of strokes", 0.31f, 0.3f, 650, true},
      {"one row", 0.01f, 0.3f, 650, false},
      {"wider, fast rapids", 0.2f, 0.6f, 6500, false},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.start();
    rig.settings.ySize = c.ySize;
    rig.settings.xSize = c.xSize;
    rig.settings.rapidSpeed = c.rapidSpeed;
    rig.control.scanOptions.serpentine = c.serpentine;
    rig.control.scanOptions.machineEstimate = true;
    rig.zeroAll();
    const ScanPlan plan = planScan(rig.area(), rig.settings, c.serpentine, true);
    EXPECT_NEAR(plan.est, machineTime(rig.area(), rig.settings, plan, c.serpentine), 1e-9);
    rig.op.expectBox(infoBox(rig), Answer::Ok);
    const double start = rig.machine.now();
    rig.scan();
    rig.op.verifyDone();
    const double took = rig.machine.now() - start;
    EXPECT_NEAR(plan.est, took, 0.005 * took) << c.what << ": took " << took;
    EXPECT_EQ(rig.status.texts.back(), "Scan Completed") << c.what;
  }
}

TEST(RasterScan, AbortDuringLineFiveKeepsRowsZeroToFive) {
  ScanRig rig;
  rig.start();
  rig.zeroAll();
  rig.recordBursts();
  // The operator's Yes to the abort question arrives while line 5 returns.
  rig.events.hooks.push_back([&] {
    if (rig.flags.scanning && rig.state.lastrow == 5) rig.flags.abortscan = true;
  });
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();

  EXPECT_EQ(rig.state.lastrow, 5);
  EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Interrupted"}));
  EXPECT_FALSE(rig.flags.havedata);
  EXPECT_FALSE(rig.flags.scanning);
  const auto lines = fileLines(rig.dataFile());
  ASSERT_EQ(lines.size(), 6u + 6 * 31);
  EXPECT_EQ(lines[4], "30");  // the header still announces every row
  for (int j = 0; j < 31; ++j) {
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(rig.grid.at(j, i), val(lines[6 + i * 31 + j]), 0.00006);
    for (int i = 6; i < 30; ++i) EXPECT_EQ(rig.grid.at(j, i), 0.0f);
  }
  EXPECT_NEAR(rig.servo->motion.getposition(1), rig.state.scanhome1, 1e-9);
  EXPECT_NEAR(rig.servo->motion.getposition(0), rig.state.scanhome2, 1e-9);
  EXPECT_EQ(rig.status.progress.back(), 0.0f);
  EXPECT_EQ(rig.machine.protocolMisuse(), "");
}

// Samples without a valid reading: where the surface drops out of the lens's
// range, and the relief's hole.
TEST(RasterScan, InvalidSamplesAreOffsetInTheFileAndInTheGrid) {
  sim::MachineSettings ms = ScanRig::virtualMachine();
  TempFolder images;
  ms.surface.kind = sim::SurfaceKind::Image;
  ms.surface.low = -3;  // the right half lies three inches down
  ms.surface.high = 0;
  ms.surface.image = images / "ledge.pgm";
  writeImage(ms.surface.image, 301, [](double u, double) { return u < 0.5 ? 1.0 : 0.0; });
  ScanRig rig(ms);
  rig.start();
  rig.zeroAll();
  rig.recordBursts();
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  const Fidelity f = examine(rig, 30, true);
  EXPECT_GT(f.invalid, 30 * 10);
  EXPECT_GT(f.valid, 30 * 10);
  // Only the valid half counts for the range: the ledge is flat at 0.
  EXPECT_LT(rig.grid.zmax, 0.01f);
  EXPECT_GT(rig.grid.zmin, -0.01f);
  EXPECT_EQ(rig.machine.protocolMisuse(), "");
}

// A probe library that hands the scan chosen samples in place of the
// machine's, to check the conversion rule on known values.
class RewrittenProbe final : public ProbeLibrary {
 public:
  explicit RewrittenProbe(ProbeLibrary& real) : real_(real) {}
  std::function<void(MeasurementRecord*, std::int32_t)> rewrite;
  std::function<void()> begun;  // after each burst is asked for
  int terminations = 0;
  int bursts = 0;
  bool lensFails = false;

  std::int32_t FifoDetect() override { return real_.FifoDetect(); }
  std::int16_t FifoInit(std::int32_t c) override { return real_.FifoInit(c); }
  std::int16_t FifoInitEx(std::int32_t a) override { return real_.FifoInitEx(a); }
  std::int16_t FifoSetPower(std::int16_t c, std::int16_t l) override { return real_.FifoSetPower(c, l); }
  std::int16_t FifoSetFrequency(std::int32_t hz) override { return real_.FifoSetFrequency(hz); }
  std::int16_t FifoSetActiveLensIndex(std::uint8_t l) override { return real_.FifoSetActiveLensIndex(l); }
  std::uint8_t FifoGetLensCount() override { return real_.FifoGetLensCount(); }
  std::int16_t FifoGetLens(std::uint8_t l, LensRecord& r) override {
    return lensFails ? 0 : real_.FifoGetLens(l, r);
  }
  std::int16_t FifoReadMeasurement(MeasurementRecord& r) override { return real_.FifoReadMeasurement(r); }
  std::int16_t FifoBeginReadMeasurements(std::int32_t n, std::int32_t a, std::int32_t b,
                                         std::int32_t p, std::int32_t c, std::int32_t d) override {
    ++bursts;
    const std::int16_t r = real_.FifoBeginReadMeasurements(n, a, b, p, c, d);
    if (begun) begun();
    return r;
  }
  std::int16_t FifoGetMeasurements(MeasurementRecord* first, std::int32_t n) override {
    const std::int16_t r = real_.FifoGetMeasurements(first, n);
    if (rewrite) rewrite(first, n);
    return r;
  }
  std::int16_t FifoTerminate() override {
    ++terminations;
    return real_.FifoTerminate();
  }

 private:
  ProbeLibrary& real_;
};

TEST(RasterScan, HeightRuleOnKnownSamples) {
  ScanRig rig;
  RewrittenProbe probe(rig.machine.probe(true));
  rig.probe.setLibrary(&probe);
  rig.start();
  rig.settings.ySize = 0.02f;  // two rows are enough
  rig.zeroAll();
  rig.zero.zeroreading = 1.0;  // zeroed at a reading of 1 inch, Z at work position 0
  const sim::WorldPoint corner = rig.machine.position();
  sim::WorldPoint warmup;
  int line = -1;
  probe.rewrite = [&](MeasurementRecord* r, std::int32_t n) {
    if (line == -1) warmup = rig.machine.position();
    for (std::int32_t k = 0; k < n; ++k) {
      r[k].distance = 25.4f - 0.254f * static_cast<float>(line + 1);  // row i: 0.01 x (i + 1) high
      r[k].status = 0;
    }
    if (line == 0) {  // row 0, column 2: invalid, at a distance that would make it 0
      r[rig.grid.gridskip + 2].status = 3;
      r[rig.grid.gridskip + 2].distance = 25.4f;
    }
    ++line;
  };
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  const auto lines = fileLines(rig.dataFile());
  ASSERT_EQ(lines.size(), 6u + 2 * 31);
  EXPECT_EQ(lines[0], "0.0200");
  EXPECT_EQ(lines[4], "2");
  EXPECT_EQ(lines[5], "31");
  EXPECT_EQ(lines[6], "0.0100");
  EXPECT_EQ(lines[8], "10000.0000");
  EXPECT_EQ(lines[6 + 31], "0.0200");
  EXPECT_EQ(rig.grid.at(2, 0), 10000.0f);
  EXPECT_NEAR(rig.grid.at(3, 0), 0.01f, 1e-6);
  EXPECT_NEAR(rig.grid.zmin, 0.01f, 1e-6);
  EXPECT_NEAR(rig.grid.zmax, 0.02f, 1e-6);
  EXPECT_EQ(probe.bursts, 3);  // the warm-up line and two rows
  // The warm-up stroke runs one line spacing outside the area (axis 0 up is
  // world Y down).
  EXPECT_NEAR(warmup.y, corner.y - 0.01, 1e-4);
  EXPECT_EQ(probe.terminations, 1);
  EXPECT_EQ(rig.canvas.plots, 2 * 31 - 1);
}

// A resumed scan's first stroke is the warm-up, on the row before the first
// one its file lacks; then the missing rows, and the kept ones stay as they
// were on disk.
TEST(RasterScan, ResumeWarmsUpOnTheRowBeforeTheFirstMissingOne) {
  ScanRig rig;
  RewrittenProbe probe(rig.machine.probe(true));
  rig.probe.setLibrary(&probe);
  rig.start();
  rig.settings.ySize = 0.04f;  // four rows
  rig.zeroAll();
  const sim::WorldPoint corner = rig.machine.position();
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  ScanResumePoint from;
  from.firstRow = 2;
  ASSERT_TRUE(readScanFile(rig.dataFile(), from.kept, rig.op));
  const std::string whole = readFile(rig.dataFile());
  for (size_t line = 0; line < 6 + 2 * 31; ++line)
    from.keptBytes = whole.find("\r\n", from.keptBytes) + 2;
  std::vector<double> rows;  // the world Y of each stroke, as its samples are fetched
  probe.rewrite = [&](MeasurementRecord*, std::int32_t) {
    rows.push_back(rig.machine.position().y);
  };
  // Confirmed with the time of the two missing rows: half the whole scan's.
  const ScanOptions& o = rig.control.scanOptions;
  ScanPlan half = planScan(rig.area(), rig.settings, o.serpentine, o.machineEstimate);
  half.est /= 2;
  rig.op.expectBox({scanInfoText(half), Buttons::OkCancel, Icon::Information, 0, {}}, Answer::Ok);
  RasterScan(rig.context()).resumescan(rig.dataFile(), rig.area(), from);
  rig.op.verifyDone();
  ASSERT_EQ(rows.size(), 3u) << "the warm-up on row 1, then rows 2 and 3";
  for (size_t k = 0; k < rows.size(); ++k)
    EXPECT_NEAR(rows[k], corner.y + 0.01 * static_cast<double>(k + 1), 1e-4) << k;
  const std::string resumed = readFile(rig.dataFile());
  EXPECT_EQ(resumed.substr(0, from.keptBytes), whole.substr(0, from.keptBytes));
  EXPECT_EQ(fileLines(rig.dataFile()).size(), 6u + 4 * 31);
}

// Drawing never changes the grid: Save As after a scan and a full redraw
// writes what the export of the scan's data file writes, samples without a
// reading included. The heights (0.5 and 1, and 10001 without a reading) and
// the sizes are ones that both a float and the file's four decimals hold
// exactly, so that the two grids can be compared byte for byte.
TEST(RasterScan, SaveAsAfterARedrawWritesWhatTheDataFileGives) {
  ScanRig rig;
  RewrittenProbe probe(rig.machine.probe(true));
  rig.probe.setLibrary(&probe);
  rig.start();
  rig.settings.xSize = 0.5f;
  rig.settings.ySize = 0.375f;
  rig.settings.xResolution = 0.0625f;
  rig.settings.yResolution = 0.0625f;
  rig.settings.scanHzMax = 100;  // within the machine's speed at this resolution
  rig.zeroAll();
  rig.zero.zeroreading = 1.0;
  int line = -1;
  probe.rewrite = [&](MeasurementRecord* r, std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) {
      r[k].distance = (k + line) % 2 ? 12.7f : 0.0f;
      r[k].status = (k + 2 * line) % 5 == 0 ? 3 : 0;
    }
    ++line;
  };
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  ASSERT_TRUE(rig.flags.havedata);
  int invalid = 0;
  for (float z : rig.grid.z) invalid += z > kInvalidHeight;
  ASSERT_GT(invalid, 0);

  test::RecordingSurface surface;
  test::ManualRedrawTimer timer;
  RedrawScheduler redraw(rig.grid, rig.view, rig.state, rig.flags, surface, rig.events, timer);
  redraw.requestrefit();
  redraw.tick();
  EXPECT_EQ(surface.dots.size(), rig.grid.z.size() - static_cast<size_t>(invalid));

  HeightGrid fromFile;
  ASSERT_TRUE(readScanFile(rig.dataFile(), fromFile, rig.op));
  const char* endings[] = {".raw", ".dxf", ".bmp", ".stl", ".doc"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    const ExportFormat format = *exportFormatFor(ending);
    const auto saved = rig.folder / (std::string("saved") + ending);
    const auto exported = rig.folder / (std::string("exported") + ending);
    std::string error;
    ASSERT_TRUE(exportGrid(rig.grid, format, saved, {}, error)) << error;
    ASSERT_TRUE(exportGrid(fromFile, format, exported, {}, error)) << error;
    EXPECT_EQ(readFile(saved), readFile(exported));
  }
}

// Each line: at the line's start, real-time priority, the burst, the stroke
// without events, normal priority, the return already under way when the
// samples are fetched.
TEST(RasterScan, EachStrokeRunsBetweenItsBurstAndItsFetch) {
  ScanRig rig;
  RewrittenProbe probe(rig.machine.probe(true));
  rig.probe.setLibrary(&probe);
  rig.start();
  rig.settings.ySize = 0.03f;  // three rows
  rig.zeroAll();
  const double d = planScan(rig.area(), rig.settings).d;
  int line = -1, eventsInStroke = 0;
  bool measuring = false;
  rig.events.hooks.push_back([&] { eventsInStroke += measuring; });
  probe.begun = [&] {
    SCOPED_TRACE(line);
    ASSERT_FALSE(rig.priority.calls.empty());
    EXPECT_TRUE(rig.priority.calls.back());
    EXPECT_FALSE(rig.servo->state.instroke);
    EXPECT_NEAR(rig.servo->motion.getposition(1), rig.state.scanhome1 - d, 1e-4);
    EXPECT_NEAR(rig.servo->motion.getposition(0), rig.state.scanhome2 - line * 0.01, 1e-4);
    measuring = true;
  };
  probe.rewrite = [&](MeasurementRecord*, std::int32_t) {
    SCOPED_TRACE(line);
    measuring = false;
    EXPECT_FALSE(rig.priority.calls.back());
    EXPECT_FALSE(rig.servo->state.instroke);
    const double before = rig.machine.axisInches(1);
    rig.machine.pause(0.01);
    EXPECT_LT(rig.machine.axisInches(1), before) << "axis 1 is not returning yet";
    ++line;
  };
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.scan();
  rig.op.verifyDone();
  EXPECT_EQ(line, 3);
  EXPECT_EQ(eventsInStroke, 0);
  EXPECT_EQ(rig.priority.calls, (std::vector<bool>{true, false, true, false, true, false, true, false}));
  EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Completed"}));
  EXPECT_EQ(rig.status.progress, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 1.0f, 0.0f}));
}

TEST(RasterScan, WithoutAProbeMeasurementFails) {
  sim::MachineSettings ms = ScanRig::virtualMachine();
  ms.faults.probeSilent = true;
  ScanRig rig(ms);
  rig.op.expect("Could not Auto-detect laser controller.  Make sure it is powered and connected.");
  rig.start();
  EXPECT_FALSE(rig.probe.probeok);
  rig.zeroAll();
  const auto before = whereItStands(rig);
  rig.op.expect("Measurement failed");
  rig.scan();
  rig.op.verifyDone();
  EXPECT_TRUE(rig.flags.havedata);
  EXPECT_FALSE(rig.flags.scanning);
  EXPECT_TRUE(rig.status.texts.empty());
  EXPECT_FALSE(std::filesystem::exists(rig.dataFile()));
  expectSamePlace(whereItStands(rig), before);
}

TEST(RasterScan, ZAxisNotZeroedRefusesAndDoesNothingElse) {
  ScanRig rig;
  RewrittenProbe probe(rig.machine.probe(true));
  rig.probe.setLibrary(&probe);
  rig.start();
  const auto before = whereItStands(rig);
  const float lensmin = rig.probe.lensmin, lensmax = rig.probe.lensmax;
  probe.lensFails = true;  // the planning reports it and goes on
  rig.op.expect("'getlens' failed.");
  rig.op.expect("The Z axis must be zeroed before scanning.");
  rig.scan();
  rig.op.verifyDone();
  EXPECT_FALSE(std::filesystem::exists(rig.dataFile()));
  EXPECT_TRUE(rig.status.texts.empty());
  EXPECT_TRUE(rig.status.progress.empty());
  EXPECT_FALSE(rig.flags.scanning);
  EXPECT_FALSE(rig.flags.havedata);
  EXPECT_EQ(probe.terminations, 0);
  EXPECT_EQ(probe.bursts, 0);
  expectSamePlace(whereItStands(rig), before);
  EXPECT_EQ(rig.probe.lensmin, lensmin);
  EXPECT_EQ(rig.probe.lensmax, lensmax);
  EXPECT_GT(lensmax, lensmin);
}

// Refusals that come before anything moves or any file is made.
TEST(RasterScan, RefusalsLeaveTheMachineAndTheDiskAlone) {
  struct Case {
    const char* name;
    void (*change)(ScanRig&);
    std::string message;
    std::vector<std::string> statuses;
  };
  const Case cases[] = {
      {"too slow", [](ScanRig& r) { r.settings.scanSpeedMax = 60; },
       "The max scanning speed you specified is too slow for this scan.  Try increasing the "
       "resolution.",
       {"Scan Interrupted"}},
      {"no resolution", [](ScanRig& r) { r.settings.xResolution = 0; },
       "The scan cannot start: the setting \"X Resolution\" must be greater than 0.", {}},
      {"no rapid speed", [](ScanRig& r) { r.settings.rapidSpeed = 0; },
       "The scan cannot start: the setting \"Rapid speed\" must be greater than 0.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRig rig;
    rig.start();
    rig.zeroAll();
    c.change(rig);
    const auto before = whereItStands(rig);
    rig.op.expect(c.message);
    rig.scan();
    rig.op.verifyDone();
    EXPECT_EQ(rig.status.texts, c.statuses);
    EXPECT_FALSE(rig.flags.havedata);
    EXPECT_FALSE(rig.flags.scanning);
    EXPECT_FALSE(std::filesystem::exists(rig.dataFile()));
    expectSamePlace(whereItStands(rig), before);
    EXPECT_EQ(rig.machine.protocolMisuse(), "");
  }
}

// A 1000 x 1000 area at a row spacing of 0.00001: some 40 TB of heights.
TEST(RasterScan, GridTheMemoryCannotHoldIsRefusedBeforeTheInformation) {
  ScanRig rig;
  rig.start();
  rig.zeroAll();
  rig.settings.ySize = 1000;
  rig.settings.yResolution = 1e-5f;
  rig.settings.xSize = 1000;
  const ScanPlan plan = planScan(rig.area(), rig.settings);
  ASSERT_GT(static_cast<double>(plan.rows) * plan.cols * sizeof(float), 1e13);
  const auto before = whereItStands(rig);
  rig.op.expect("The scan cannot start: the settings \"Y Resolution\" and \"X Resolution\" make "
                "a grid of " + std::to_string(plan.rows) + " rows of " +
                std::to_string(plan.cols) + " heights, more than the memory holds.");
  rig.scan();
  rig.op.verifyDone();
  EXPECT_TRUE(rig.status.texts.empty());
  EXPECT_FALSE(rig.flags.scanning);
  EXPECT_FALSE(std::filesystem::exists(rig.dataFile()));
  expectSamePlace(whereItStands(rig), before);
}

TEST(RasterScan, DataFileThatCannotBeMadeStopsBeforeAnythingMoves) {
  ScanRig rig;
  rig.start();
  rig.zeroAll();
  const auto before = whereItStands(rig);
  const auto file = rig.folder / "no such folder" / "data.dat";
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.op.expect("Could not write " + file.string() + ": No such file or directory");
  RasterScan(rig.context()).runscan(file, rig.area());
  rig.op.verifyDone();
  EXPECT_FALSE(rig.flags.scanning);
  EXPECT_TRUE(rig.status.texts.empty());
  expectSamePlace(whereItStands(rig), before);
}

// A data file that stops taking rows (here: the process's file size limit)
// ends the scan after the line, which goes back to the corner.
TEST(RasterScan, DataFileThatStopsTakingRowsEndsTheScan) {
  ScanRig rig;
  rig.start();
  rig.zeroAll();
  rig.op.expectBox(infoBox(rig), Answer::Ok);
  rig.op.expect("Could not write " + rig.dataFile().string() + ": File too large");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 600;  // the header and two rows of 31 heights fit, the third row not
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  rig.scan();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  rig.op.verifyDone();
  EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Interrupted"}));
  EXPECT_EQ(rig.state.lastrow, 2);
  EXPECT_FALSE(rig.flags.havedata);
  EXPECT_FALSE(rig.flags.scanning);
  EXPECT_NEAR(rig.servo->motion.getposition(1), rig.state.scanhome1, 1e-9);
  EXPECT_NEAR(rig.servo->motion.getposition(0), rig.state.scanhome2, 1e-9);
}

// Something blocks scan axis 1 in the middle of the area: the chip trips on
// its position error, the drives go off and the operator is asked.
// The probe an inch above its range at the corner: the scan asks before it
// starts, and a scan made anyway that measured nothing says so.
TEST(RasterScan, AScanOutOfTheProbesRangeIsToldBeforeAndAfter) {
  for (const Answer answer : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(answer == Answer::Yes ? "scanned anyway" : "not started");
    ScanRig rig;
    rig.start();
    rig.zeroAll();
    rig.settings.ySize = 0.05f;
    Motion& m = rig.servo->motion;
    m.moveto(2, rig.settings.rapidAccel, rig.settings.rapidSpeed / 60, m.getposition(2) + 1.0);
    rig.op.expectBox(infoBox(rig), Answer::Ok);
    rig.op.expect("The probe has no valid reading at the start corner (too far). Scan anyway?",
                  Buttons::YesNo, answer);
    if (answer == Answer::Yes)
      rig.op.expect(
          "No point of this scan was measured: the probe had no valid reading anywhere along "
          "it.\r\nLikely causes: the surface lies outside the lens range, the laser power is too "
          "low, or there is no surface under the probe.");
    rig.scan();
    rig.op.verifyDone();
    if (answer == Answer::No) {
      EXPECT_TRUE(rig.status.texts.empty()) << "nothing started";
      EXPECT_FALSE(std::filesystem::exists(rig.dataFile()));
    } else {
      EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Completed"}));
      EXPECT_TRUE(rig.flags.havedata);
      EXPECT_EQ(fileLines(rig.dataFile()).size(), 6u + 5 * 31);
    }
  }
}

// A slide held short of where the scan sends it, by less than the chip's
// position error limit: its profile ends as if it had arrived. The scan must
// not measure there.
TEST(RasterScan, AnAxisThatStopsShortEndsTheScanBeforeItsRowIsStored) {
  struct Case {
    const char* name;
    int axis;        // 0 = Y (the row steps), 1 = X (the strokes)
    int row;         // the row whose Y step or stroke ends short
    const char* text;
  };
  const Case cases[] = {
      {"Y step of row 4", 0, 4,
       "The Y axis did not reach row 4: it stands at -0.0350 in, -0.0400 in was commanded."},
      {"stroke of row 3", 1, 3,
       "The X axis did not reach the end of row 3: it stands at 1.7500 in, 1.7700 in was "
       "commanded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRig rig;
    rig.start();
    rig.zeroAll();
    const int n = c.axis;
    const double offset = rig.machine.axisInches(n) - rig.servo->motion.getposition(n);
    const double home = rig.servo->motion.getposition(n);
    bool placed = false;
    if (n == 0) {
      // Between rows 3 and 4, half a row below row 3.
      rig.machine.setObstacle(0, offset + home - (c.row - 0.5) * 0.01);
      placed = true;
    }
    // On X: once the row before is stored and X is back at the stroke start,
    // a wall 0.02 in before the stroke's end (406 counts, well inside the
    // chip's limit of 2000).
    const double x0 = home - 1.47, xEnd = home + 0.3 + 1.47;
    rig.events.hooks.push_back([&] {
      if (placed || !rig.flags.scanning || rig.state.lastrow != c.row - 1) return;
      if (std::fabs(rig.machine.axisInches(1) - offset - x0) > 0.001) return;
      placed = true;
      rig.machine.setObstacle(1, offset + xEnd - 0.02);
    });
    rig.op.expectBox(infoBox(rig), Answer::Ok);
    rig.op.expect(std::string(c.text) + " The scan was stopped; the rows before it are kept.");
    rig.op.expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
    rig.scan();
    rig.op.verifyDone();

    EXPECT_TRUE(placed);
    EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Interrupted"}));
    EXPECT_FALSE(rig.flags.havedata);
    EXPECT_EQ(rig.state.lastrow, c.row - 1);
    EXPECT_EQ(fileLines(rig.dataFile()).size(), 6u + static_cast<size_t>(c.row) * 31);
    EXPECT_EQ(rig.machine.outputRegister(), 0);  // drives off as after a servo fault
    EXPECT_FALSE(rig.servo->state.drivesenabled);
    EXPECT_EQ(rig.machine.protocolMisuse(), "");
  }
}

TEST(RasterScan, ServoFaultEndsTheScan) {
  struct Case {
    const char* name;
    int blockAfterRow;   // blocked once this row is on disk ...
    bool atStrokeStart;  // ... at once (hit by the return) or once axis 1 is back (by the next stroke)
    Answer reenable;
    int rowsOnDisk;
  };
  const Case cases[] = {
      {"return of row 10, declined", 10, false, Answer::No, 11},
      {"stroke of row 12, declined", 11, true, Answer::No, 12},
      {"stroke of row 12, re-enabled", 11, true, Answer::Yes, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRig rig;
    rig.start();
    rig.zeroAll();
    const double offset = rig.machine.axisInches(1) - rig.servo->motion.getposition(1);
    bool blocked = false;
    rig.events.hooks.push_back([&] {
      if (blocked || !rig.flags.scanning || rig.state.lastrow != c.blockAfterRow) return;
      if (c.atStrokeStart &&
          rig.machine.axisInches(1) - offset > rig.state.scanhome1 - 1.47 + 0.001)
        return;
      blocked = true;
      rig.machine.setObstacle(1, offset + rig.state.scanhome1 + 0.15);
    });
    // Before re-enabling, the operator takes the obstacle away.
    rig.events.hooks.push_back([&] {
      const auto& seen = rig.op.seen;
      if (c.reenable == Answer::Yes && blocked &&
          std::find(seen.begin(), seen.end(), "Re-enable the controller?") != seen.end())
        rig.machine.clearObstacle(1);
    });
    rig.op.expectBox(infoBox(rig), Answer::Ok);
    rig.op.expect("Position error on axis #2  (X-axis)");
    rig.op.expect("Re-enable the controller?", Buttons::YesNoCancel, c.reenable);
    rig.scan();
    rig.op.verifyDone();

    EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Interrupted"}));
    EXPECT_FALSE(rig.flags.havedata);
    EXPECT_FALSE(rig.flags.scanning);
    EXPECT_EQ(rig.state.lastrow, c.rowsOnDisk - 1);
    EXPECT_EQ(fileLines(rig.dataFile()).size(), 6u + static_cast<size_t>(c.rowsOnDisk) * 31);
    const auto stopped = whereItStands(rig);
    rig.machine.pause(1.0);
    expectSamePlace(whereItStands(rig), stopped);
    if (c.reenable == Answer::No) {
      EXPECT_EQ(rig.machine.outputRegister(), 0);  // drives and outputs off
    } else {
      // Controller back on: the machine went back to the corner.
      EXPECT_NEAR(rig.machine.axisInches(1) - offset, rig.state.scanhome1, 0.001);
      EXPECT_NEAR(rig.servo->motion.getposition(0), rig.state.scanhome2, 1e-9);
    }
    EXPECT_EQ(rig.machine.protocolMisuse(), "");
  }
}

// Faults that come while a scan runs, switched as sim.cfg's fault lines are:
// each is told in words, the row it hit is not stored, and the rows before it
// are those a scan without the fault stores.
TEST(RasterScan, FaultsSwitchedDuringAScanAreToldAndKeepOnlyTheGoodRows) {
  const std::string inputOff =
      "\r\nThe enable input is off: the emergency stop may be pressed or the drive power is off.";
  const std::string probeLost =
      "The probe stopped answering during row 4: none of its measurements arrived. Check the "
      "probe's power and cable. The scan was stopped; the rows before it are kept.";
  struct Case {
    const char* name;
    int lostAfter;  // the probe's bursts from the start (-1: never lost)
    // Switched at the first look while this holds.
    std::function<bool(ScanRig&, double offset)> when;
    std::function<void(sim::FaultSettings&)> change;
    std::vector<std::string> told;
    int rows;          // rows on disk
    bool drivesOff;
    bool strokeAfter;  // with the drives on: the stroke of the row after them ran
  };
  const Case cases[] = {
      {"emergency stop in the stroke of row 3", -1,
       [](ScanRig& r, double offset) {
         return r.servo->state.instroke && r.state.lastrow == 2 &&
                r.machine.axisInches(1) - offset > r.state.scanhome1;
       },
       [](sim::FaultSettings& f) { f.emergencyStop = true; },
       {"Position error on axis #2  (X-axis)" + inputOff, "Re-enable the controller?"}, 3,
       true, false},
      // The warm-up stroke and rows 0 to 3 measured; row 4's burst starts and
      // its samples never come.
      {"probe lost after row 3", 5, [](ScanRig&, double) { return false; },
       [](sim::FaultSettings&) {}, {probeLost}, 4, false, true},
      // Silent once row 3 is on disk: row 4's burst does not start, and its
      // stroke is not made.
      {"probe silent from the return of row 3", -1,
       [](ScanRig& r, double) { return r.flags.scanning && r.state.lastrow == 3; },
       [](sim::FaultSettings& f) { f.probeSilent = true; }, {probeLost}, 4, false, false},
  };
  ScanRig good;
  good.start();
  good.zeroAll();
  good.op.expectBox(infoBox(good), Answer::Ok);
  good.scan();
  const auto goodLines = fileLines(good.dataFile());
  ASSERT_EQ(goodLines.size(), 6u + 30 * 31);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineSettings ms = ScanRig::virtualMachine();
    ms.faults.probeLostAfter = c.lostAfter;
    ScanRig rig(ms);
    rig.start();
    rig.zeroAll();
    const double offset = rig.machine.axisInches(1) - rig.servo->motion.getposition(1);
    const auto corner = whereItStands(rig);
    switchFaultsWhen(rig.machine, [&] { return c.when(rig, offset); }, c.change);
    // How far X went once it was back at the stroke start after the last
    // row kept (events do not run during a stroke: its end shows in the
    // return move).
    const double x0 = rig.state.scanhome1 - planScan(rig.area(), rig.settings).d;
    bool backAtStart = false;
    double farthest = -1e9;
    rig.events.hooks.push_back([&] {
      const double x = rig.machine.axisInches(1) - offset;
      if (!rig.flags.scanning || rig.state.lastrow != c.rows - 1) return;
      if (std::fabs(x - x0) < 0.001) backAtStart = true;
      if (backAtStart) farthest = std::max(farthest, x);
    });
    rig.op.expectBox(infoBox(rig), Answer::Ok);
    for (const auto& text : c.told)
      rig.op.expect(text, text == "Re-enable the controller?" ? Buttons::YesNoCancel : Buttons::Ok,
                    text == "Re-enable the controller?" ? Answer::No : Answer::Ok);
    rig.scan();
    rig.op.verifyDone();

    EXPECT_EQ(rig.status.texts, (std::vector<std::string>{"Scanning...", "Scan Interrupted"}));
    EXPECT_FALSE(rig.flags.havedata);
    EXPECT_FALSE(rig.flags.scanning);
    EXPECT_EQ(rig.state.lastrow, c.rows - 1);
    const auto lines = fileLines(rig.dataFile());
    ASSERT_EQ(lines.size(), 6u + static_cast<size_t>(c.rows) * 31);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), goodLines.begin()))
        << "the rows kept are those of the scan without the fault";
    EXPECT_EQ(rig.machine.outputRegister() == 0, c.drivesOff);
    // A lost probe leaves a machine that works: back at the corner.
    if (!c.drivesOff) {
      expectSamePlace(whereItStands(rig), corner);
      EXPECT_EQ(farthest > rig.state.scanhome1 + 0.3, c.strokeAfter) << farthest;
    }
    EXPECT_EQ(rig.machine.protocolMisuse(), "");
  }
}

}  // namespace
}  // namespace qv::test

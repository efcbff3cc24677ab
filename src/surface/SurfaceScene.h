#pragma once

#include "surface/SurfaceCamera.h"

namespace qv {

struct AppFlags;
struct HeightGrid;
struct ScanState;

// What the surface view draws of the grid, and where it lies in the world:
// sample (col, row) at X = col * gridxres, Y = row * gridyres, and a height h
// at Z = (h - zmin) * exaggeration. Heights above kInvalidHeight are gaps.
struct SurfaceScene {
  int columns = 0;
  int rows = 0;      // the rows there is data for (a running scan's stored ones)
  int gridRows = 0;  // the grid's rows, a running scan's still to come included
  double xres = 0;
  double yres = 0;
  float zmin = 0;  // the grid's range of valid heights; equal when there is none
  float zmax = 0;
  bool ranged = false;  // there is a valid height
  double exaggeration = 1;

  // The rows the grid holds data for: all of them after a scan or a file, the
  // finished rows of a running scan, none before either.
  static SurfaceScene of(const HeightGrid& grid, const AppFlags& flags, const ScanState& scan);

  bool empty() const { return columns < 2 || rows < 2; }
  // The far corner of the drawn rows' box, and of the whole grid's (what the
  // view fits, so that it stays put while a scan adds rows).
  Vec3 boxMax() const;
  Vec3 frameMax() const;
  Vec3 world(int col, int row, float h) const;
  // A height back from a world Z.
  double height(double z) const;
};

// How much to stretch heights so that a shallow relief shows: its range made
// half the scan area's longer side, rounded down to 1, 2 or 5 times a power of
// ten, never less than 1 (a relief already that high is shown true).
double defaultExaggeration(const SurfaceScene& scene);

// Every how many samples the view takes a vertex, along both directions. A
// still view takes every sample (as far as the screen shows them: below). A
// moving one draws no more than kMovingSamples, spread evenly (a 4000 x 4000
// grid every 9th: 445 x 445), which keeps a frame under llvmpipe near a tenth
// of a second.
inline constexpr double kMovingSamples = 200000;
int detailStep(int columns, int rows, bool moving);

// Where `pixelsPerSample` (the view's pixels between two neighbouring samples)
// is under one, the screen cannot show every sample apart: the still view
// then puts a vertex every how-many-th sample that keeps vertices no more
// than a pixel apart (a 4000-sample side fitted into 1200 pixels: every 3rd),
// each carrying the height of the block of samples around it, worked out from
// every sample of the block so that a lone defect still shows (SurfaceView).
// Zoomed in to a pixel a sample or more, every sample.
int pixelStep(double pixelsPerSample);

}  // namespace qv

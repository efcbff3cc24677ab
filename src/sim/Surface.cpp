/*
 * Gives the workpiece height and hole test at a world point. Each point is first mapped to u and v
 * in the unit square of the surface rectangle. Points outside the square, and every point of a
 * flat surface, give the low height. Inside it, the demonstration relief is computed from circles
 * and line segments, or the grey image is sampled bilinearly and scaled between low and high. The
 * constructor loads the image once, so lookups never touch the file.
 */
#include "sim/Surface.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "sim/GreyImage.h"
#include "text/Lowercase.h"

namespace qv::sim {

namespace {

// Distance from (u, v) to the segment. The projection parameter t is clamped, so beyond either end
// the nearer endpoint counts. From (0.5, 1) to the segment (0, 0)–(1, 0), t is 0.5 and the
// distance is 1.
double segmentDistance(double u, double v, double u0, double v0, double u1, double v1) {
  const double du = u1 - u0, dv = v1 - v0;
  double t = ((u - u0) * du + (v - v0) * dv) / (du * du + dv * dv);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(u - (u0 + t * du), v - (v0 + t * dv));
}

}  // namespace

Surface::Surface(const SurfaceSettings& settings) : settings_(settings) {
  if (settings_.kind != SurfaceKind::Image) return;
  // Lowercased, so a .PNG file is read as PNG. Any other extension is read as PGM.
  const std::string ext = lowercase(settings_.image.extension().string());
  std::error_code ec;
  if (!std::filesystem::exists(settings_.image, ec))
    throw std::runtime_error("surface image " + settings_.image.string() + " not found");
  std::ifstream in(settings_.image, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof along with fail. Only a failure short of the end is an error.
  if (!in.good() && !in.eof())
    throw std::runtime_error("surface image " + settings_.image.string() + " cannot be read");
  const std::string name = settings_.image.filename().string();
  GreyImage g = ext == ".png" ? GreyImage::fromPng(bytes, name) : GreyImage::fromPgm(bytes, name);
  columns_ = g.columns;
  rows_ = g.rows;
  grey_ = std::move(g.values);
}

double Surface::height(double x, double y) const {
  const double u = (x - settings_.x) / settings_.width;
  const double v = (y - settings_.y) / settings_.length;
  // The same rectangle test as demo and image, inclusive at u and v of 0 and 1.
  if (settings_.kind == SurfaceKind::Flat || u < 0 || u > 1 || v < 0 || v > 1) return settings_.low;
  if (settings_.kind == SurfaceKind::Image) return image(u, v);
  // The relief is measured from low; image heights already lie between low and high.
  return settings_.low + demo(u, v);
}

bool Surface::hole(double x, double y) const {
  if (settings_.kind != SurfaceKind::Demo) return false;
  const double u = (x - settings_.x) / settings_.width;
  const double v = (y - settings_.y) / settings_.length;
  // Only the demonstration relief has a hole. Image and flat surfaces always reflect.
  return inHole(u, v);
}

bool Surface::inHole(double u, double v) const {
  // A circle of radius 0.05 in unit-square terms, so it is elliptical when width and length
  // differ.
  return std::hypot(u - 0.24, v - 0.24) < 0.05;
}

// The relief in the unit square of its rectangle (u along X, v along Y).
double Surface::demo(double u, double v) const {
  if (inHole(u, v)) return -kHoleDepth;
  // Plaque from 0.08 to 0.92 with a bevel 0.06 wide.
  const double edge = std::min({u - 0.08, 0.92 - u, v - 0.08, 0.92 - v});
  if (edge <= 0) return 0;
  // Across the bevel the height climbs linearly: an edge distance of 0.03 gives half of 0.04,
  // which is 0.02.
  double h = kPlaque * std::min(1.0, edge / 0.06);
  if (edge < 0.06) return h;
  // Engraved "QV": a ring with a tail and two strokes, V-shaped grooves.
  const double half = 0.025;
  double d = std::abs(std::hypot(u - 0.33, v - 0.56) - 0.14);
  d = std::min(d, segmentDistance(u, v, 0.40, 0.47, 0.50, 0.34));
  d = std::min(d, segmentDistance(u, v, 0.56, 0.74, 0.66, 0.38));
  d = std::min(d, segmentDistance(u, v, 0.66, 0.38, 0.76, 0.74));
  // V groove: full depth 0.012 on a stroke's centre line, falling to nothing at 0.025 from it.
  if (d < half) h -= kGroove * (1 - d / half);
  // A shallow dome.
  const double r = std::hypot(u - 0.74, v - 0.24) / 0.09;
  // Parabolic dome: 0.015 at its centre and 0 at radius 0.09.
  if (r < 1) h += kDome * (1 - r * r);
  return h;
}

double Surface::image(double u, double v) const {
  // Bilinear between pixel centres; the top row of the image is the far side.
  const double fx = std::clamp(u * columns_ - 0.5, 0.0, columns_ - 1.0);
  // v is flipped, so v 1, the far side, reads row 0, the image's top row.
  const double fy = std::clamp((1 - v) * rows_ - 0.5, 0.0, rows_ - 1.0);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, columns_ - 1), y1 = std::min(y0 + 1, rows_ - 1);
  const double tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) {
    return static_cast<double>(grey_[static_cast<std::size_t>(y) * columns_ + x]);
  };
  const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
  const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
  const double g = top * (1 - ty) + bottom * ty;
  return settings_.low + g * (settings_.high - settings_.low);
}

}  // namespace qv::sim

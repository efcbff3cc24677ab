/*
 * Formats lengths and heights in inches at four decimals, and builds the legend's three texts from
 * a scene.
 */
#include "surface/SurfaceLegend.h"

#include <charconv>
#include <cmath>

#include "surface/SurfaceScene.h"

namespace qv {
namespace {

std::string fixed(double value, int decimals) {
  char text[64];
  if (value == 0) value = 0;  // no "-0.0000"
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string s(text, end.ptr);
  // A small negative value such as -0.00001 prints as "-0.0000". When only a minus sign, zeros and
  // a point remain, the sign is dropped.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

}  // namespace

std::string inches(double value) { return fixed(value, 4) + " in"; }

SurfaceLegend SurfaceLegend::of(const SurfaceScene& scene) {
  SurfaceLegend l;
  const bool range = !scene.empty() && scene.ranged;
  l.low = range ? inches(scene.zmin) : "-";
  l.high = range ? inches(scene.zmax) : "-";
  const double e = scene.exaggeration;
  // A whole exaggeration shows no decimals ("Z x 20"); any other shows two ("Z x 2.50").
  l.exaggeration = "Z x " + fixed(e, std::abs(e - std::round(e)) < 1e-9 ? 0 : 2);
  return l;
}

}  // namespace qv

#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The height colours: viridis, dark blue-violet at the lowest height through
// teal and green to yellow at the highest. Its lightness rises steadily, so
// the order of heights reads the same in colour, in grey and to a colour-blind
// eye. `t` runs from 0 (zmin) to 1 (zmax); outside that it is clamped.
Rgb heightColour(double t);

// The ramp in kRampSize steps, as the surface view uploads it.
inline constexpr int kRampSize = 256;
std::array<Rgb, kRampSize> heightRamp();

}  // namespace qv

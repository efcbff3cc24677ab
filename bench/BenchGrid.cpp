/*
 * Builds the benchmark grid on first call with a fixed-seed generator and hands out that one copy
 * afterwards.
 */
#include "BenchGrid.h"

#include <algorithm>
#include <cmath>
#include <random>

const qv::HeightGrid& benchGrid() {
  static const qv::HeightGrid grid = [] {
    constexpr int kSide = 4000;
    qv::HeightGrid g;
    g.gridrows = kSide;
    g.gridsamples = kSide;
    g.gridyres = 0.005;
    g.gridxres = 0.01;
    g.gridysize = kSide * g.gridyres;
    g.gridxsize = kSide * g.gridxres;
    g.allocate();
    // The fixed seed gives every run and every benchmark the same heights.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    std::uniform_int_distribution<int> invalid(0, 999);
    // zmin and zmax start inverted, so the first counted height sets both.
    g.zmin = 5000;
    g.zmax = -5000;
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) {
        double z = 0.3 * std::sin(j / 170.0) * std::cos(i / 230.0) - 0.1 + noise(rng);
        // Rounds to four decimals, e.g. 0.123456 becomes 0.1235.
        z = std::round(z * 1e4) / 1e4;
        // About one sample in 1000 is raised by 10000.
        if (invalid(rng) == 0) z += 10000;
        const float f = static_cast<float>(z);
        g.at(j, i) = f;
        // Only heights at or below qv::kInvalidHeight widen the range.
        if (f <= qv::kInvalidHeight) {
          g.zmin = std::min(g.zmin, f);
          g.zmax = std::max(g.zmax, f);
        }
      }
    return g;
  }();
  return grid;
}

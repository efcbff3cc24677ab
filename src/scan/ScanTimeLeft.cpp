/*
 * Estimates a scan's remaining time from the average stroke time so far and formats it as text for
 * the status strip.
 */
#include "scan/ScanTimeLeft.h"

#include <cmath>
#include <cstdio>

namespace qv {

ScanTimeLeft::ScanTimeLeft(double now, int firstStroke, int rows)
    : start_(now), firstStroke_(firstStroke), rows_(rows) {}

std::optional<double> ScanTimeLeft::after(int row, double now) const {
  // The warm-up stroke counts: with firstStroke -1 and row 9, done is 11.
  const int done = row - firstStroke_ + 1;
  const double elapsed = now - start_;
  // The negated test also rejects a NaN elapsed time.
  if (done <= 0 || !(elapsed >= 0)) return std::nullopt;
  const int left = rows_ - 1 - row;
  // With rows 100, row 9 and 55 s elapsed: 5 s per stroke, left 90, so 450 s.
  return left > 0 ? elapsed / done * left : 0.0;
}

std::string timeLeftText(double seconds) {
  // Beyond a year of scanning the figure says nothing more.
  constexpr double kLongest = 366.0 * 24 * 3600;
  // Rounds up and caps: 245.2 s becomes 246, shown as "4 min 06 s left".
  const long long s =
      seconds > 0 ? static_cast<long long>(std::ceil(seconds < kLongest ? seconds : kLongest)) : 0;
  char text[64];
  if (s < 60)
    std::snprintf(text, sizeof text, "%lld s left", s);
  else if (s < 3600)
    std::snprintf(text, sizeof text, "%lld min %02lld s left", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld h %02lld min left", s / 3600, s % 3600 / 60);
  return text;
}

}  // namespace qv

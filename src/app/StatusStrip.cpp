/*
 * Clamps progress fractions to 0..1 and formats them as percentage texts.
 */
#include "app/StatusStrip.h"

#include "text/NumberText.h"

namespace qv {

float progressFraction(float fraction) {
  if (fraction < 0) return 0;
  if (fraction > 1) return 1;
  return fraction;
}

std::string progressPercent(float fraction) {
  const float f = progressFraction(fraction);
  // Zero, negatives and NaN, which passes the clamp unchanged, all give an empty text.
  if (!(f > 0)) return {};
  return formatNumber(static_cast<double>(f) * 100, patterns::kInteger) + "%";
}

}  // namespace qv

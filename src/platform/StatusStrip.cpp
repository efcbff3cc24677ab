#include "platform/StatusStrip.h"

#include "text/NumberText.h"

namespace qv {

float progressFraction(float fraction) {
  if (fraction < 0) return 0;
  if (fraction > 1) return 1;
  return fraction;
}

std::string progressPercent(float fraction) {
  const float f = progressFraction(fraction);
  if (!(f > 0)) return {};
  // The percentage is worked out in the fraction's own single precision:
  // 7 / 40 shows as 18%, where the double product 17.4999997 would give 17%.
  const float percent = f * 100.0f;
  return formatNumber(percent, patterns::kInteger) + "%";
}

}  // namespace qv

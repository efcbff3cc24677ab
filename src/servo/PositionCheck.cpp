/*
 * Checks that an axis's encoder position reached its commanded one. missed polls getactual every
 * kSettlePass until the axis is within tolerance or kSettleSeconds have passed. reached turns a
 * miss into a message through Faults, and atCommanded applies this to a range of axes against
 * Motion's commanded positions. An absent axis always passes.
 */
#include "servo/PositionCheck.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "servo/AxisTable.h"
#include "servo/Faults.h"
#include "servo/Motion.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr double kSettlePass = 0.001;
}  // namespace

PositionCheck::PositionCheck(Motion& motion, Faults& faults, const AxisTable& axes, Clock& clock)
    : motion_(motion), faults_(faults), axes_(axes), clock_(clock) {}

bool PositionCheck::reached(int n, double commanded, double tolerance, const std::string& goal,
                            const std::string& then) {
  const std::optional<double> actual = missed(n, commanded, tolerance);
  if (!actual) return true;
  // A card that stopped answering gives no position: that is the fault to tell.
  if (faults_.busfault()) return false;
  const auto inches = [&](double p) {
    // Positions are shown relative to the axis's work zero.
    return formatNumber(p - axes_.zeropos[n], patterns::kFixed4) + " in";
  };
  faults_.missedposition("The " + faults_.letter(n) + " axis did not reach " + goal +
                         ": it stands at " + inches(*actual) + ", " + inches(commanded) +
                         " was commanded." + then);
  return false;
}

bool PositionCheck::atCommanded(int first, int last, const std::string& goal) {
  // This stops at the first axis that misses, so later axes are neither checked nor reported.
  for (int n = first; n <= last; ++n) {
    const double within = std::max(kMoveTolerance, tolerance(n, 0));
    if (!reached(n, motion_.getposition(n), within, goal, "")) return false;
  }
  return true;
}

std::optional<double> PositionCheck::missed(int n, double commanded, double tolerance) {
  if (!axes_.present(n)) return std::nullopt;
  const double start = clock_.monotonicSeconds();
  for (;;) {
    const double actual = motion_.getactual(n);
    if (std::fabs(actual - commanded) <= tolerance) return std::nullopt;
    // The last reading is returned and becomes the position that is reported.
    if (clock_.monotonicSeconds() - start >= kSettleSeconds) return actual;
    clock_.pause(kSettlePass);
  }
}

double PositionCheck::tolerance(int n, double spacing) const {
  // The tolerance is a quarter of the spacing, but never below kLeastCounts counts in user units.
  // For example, a spacing of 0.01 gives 0.0025 unless the count floor is larger. An absent axis
  // has no floor, and fabs keeps a reversed axis's floor positive.
  const double least = axes_.present(n) ? kLeastCounts / std::fabs(axes_.scale[n]) : 0.0;
  return std::max(std::fabs(spacing) / 4, least);
}

}  // namespace qv

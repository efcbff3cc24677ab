#include "scan/SamplePlacement.h"

namespace qv {

namespace {
constexpr std::uint8_t kNoMeasurement = 1;
}

SamplePlacement::SamplePlacement(const StrokeProfile& profile, const BurstTiming& timing,
                                 double first, double step)
    : profile_(profile), timing_(timing), first_(first), step_(step) {}

double SamplePlacement::sampleDistance(int k) const {
  return profile_.position(k * timing_.period - timing_.burstToStroke - timing_.latency);
}

void SamplePlacement::place(const MeasurementRecord* burst, int count, MeasurementRecord* columns,
                            int cols) const {
  // Columns are visited in the stroke's direction, so that the pair of
  // samples around each one only moves forward.
  int k = 0;
  double at = count > 0 ? sampleDistance(0) : 0;
  double next = count > 1 ? sampleDistance(1) : at;
  for (int n = 0; n < cols; ++n) {
    const int j = step_ >= 0 ? n : cols - 1 - n;
    const double u = first_ + j * step_;
    while (k + 1 < count && next <= u) {
      ++k;
      at = next;
      next = k + 1 < count ? sampleDistance(k + 1) : next;
    }
    MeasurementRecord& out = columns[j];
    out = MeasurementRecord{};
    if (count == 0) {
      out.status = kNoMeasurement;
      continue;
    }
    const MeasurementRecord& a = burst[k];
    // Outside the samples' reach (before the first, or past the last): the
    // nearer one's distance, not measured.
    if (k + 1 >= count || u < at || !(next > at)) {
      out.distance = a.distance;
      out.status = kNoMeasurement;
      continue;
    }
    const MeasurementRecord& b = burst[k + 1];
    const double f = (u - at) / (next - at);
    if (a.status != 0 || b.status != 0) {
      out.distance = f < 0.5 ? a.distance : b.distance;
      out.status = kNoMeasurement;
      continue;
    }
    double dist = a.distance + (static_cast<double>(b.distance) - a.distance) * f;
    if (k >= 1 && k + 2 < count && burst[k - 1].status == 0 && burst[k + 2].status == 0) {
      // Cubic through the four samples around the column.
      const double x[4] = {sampleDistance(k - 1), at, next, sampleDistance(k + 2)};
      const double y[4] = {burst[k - 1].distance, a.distance, b.distance, burst[k + 2].distance};
      if (x[0] < x[1] && x[2] < x[3]) {
        dist = 0;
        for (int m = 0; m < 4; ++m) {
          double w = 1;
          for (int q = 0; q < 4; ++q)
            if (q != m) w *= (u - x[q]) / (x[m] - x[q]);
          dist += w * y[m];
        }
      }
    }
    out.distance = static_cast<float>(dist);
    out.quality = f < 0.5 ? a.quality : b.quality;
  }
}

SamplePlacement strokePlacement(const ScanArea& area, const ScanPlan& plan,
                                const BurstTiming& timing, bool back, double step) {
  const double length = plan.strokeLength(area);
  const StrokeProfile profile(area.scanAccel, plan.vs, length);
  // The area starts d into the stroke from either end.
  return SamplePlacement(profile, timing, back ? length - plan.d : plan.d, back ? -step : step);
}

}  // namespace qv

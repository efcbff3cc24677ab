#pragma once

#include "probe/ProbeRecords.h"
#include "scan/ScanPlan.h"
#include "scan/StrokeProfile.h"

namespace qv {

// When a stroke's burst was taken, as the program's clock saw it.
struct BurstTiming {
  double burstToStroke = 0;  // from the burst's first sample to the stroke's start, seconds
  double period = 0;         // between samples, seconds
  double latency = 0;        // the probe's and the servo's lag behind the clock, seconds
};

// Puts the samples of one stroke where they were taken instead of where the
// plan expects them: sample k was taken k periods after the burst started,
// less the latency, which the stroke's profile turns into a distance along
// the stroke. Each column's height comes from the two samples on either side
// of it: a cubic through them and their outer neighbours, or a straight line
// between them where a neighbour is missing or not valid. A column without a
// valid sample on both sides gets no measurement.
class SamplePlacement {
 public:
  // `first`: the first column's distance from the stroke's start; `step`: the
  // distance between columns along the stroke (negative for a stroke that
  // runs from the last column to the first).
  SamplePlacement(const StrokeProfile& profile, const BurstTiming& timing, double first,
                  double step);

  // Writes `cols` column records from the `count` samples of `burst`: valid
  // ones with the distance interpolated, the others with a non-zero status
  // and the nearer sample's distance.
  void place(const MeasurementRecord* burst, int count, MeasurementRecord* columns,
             int cols) const;

  // Distance along the stroke of sample k.
  double sampleDistance(int k) const;

 private:
  StrokeProfile profile_;
  BurstTiming timing_;
  double first_;
  double step_;
};

// The placement of one stroke of `plan` across `area`: points `step` apart
// from the area's low end (the columns when `step` is the X resolution), for
// a stroke from the low end or, `back`, from the high end.
SamplePlacement strokePlacement(const ScanArea& area, const ScanPlan& plan,
                                const BurstTiming& timing, bool back, double step);

}  // namespace qv

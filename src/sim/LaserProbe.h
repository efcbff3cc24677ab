#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "probe/ProbeRecords.h"
#include "sim/MachineSettings.h"
#include "sim/WorldPoint.h"

namespace qv::sim {

class Surface;

// A laser triangulation head on the Z axis. It measures the distance from the
// head down to the surface point below it; the reading is valid (status 0)
// only inside the active lens's working range and where the surface reflects.
class LaserProbe {
 public:
  enum Status : std::uint8_t { kValid = 0, kTooNear = 1, kTooFar = 2, kNoReturn = 3 };

  LaserProbe(const ProbeSettings& settings, const Surface& surface);

  int lensCount() const;  // the highest lens index
  const LensSettings* lens(int index) const;
  bool setActiveLens(int index);
  const LensSettings* activeLens() const { return lens(activeLens_); }
  void setPower(int channel, int level);
  void setFrequency(int hz) { frequency_ = hz; }

  // One sample with the head at `head`, taken now.
  MeasurementRecord measure(const WorldPoint& head);

  // A burst of `count` samples, the first at `startTick`, one every `periodTicks`.
  void beginBurst(int count, std::int64_t startTick, std::int64_t periodTicks);
  void endBurst();
  bool hasBurst() const { return !records_.empty(); }
  bool burstPending() const { return next_ < records_.size(); }
  std::int64_t nextSampleTick() const {
    return start_ + period_ * static_cast<std::int64_t>(next_);
  }
  std::int64_t lastSampleTick() const {
    return start_ + period_ * (static_cast<std::int64_t>(records_.size()) - 1);
  }
  // Takes the next sample of the burst with the head at `head` at `seconds`.
  void capture(const WorldPoint& head, double seconds);
  const std::vector<MeasurementRecord>& burst() const { return records_; }
  const std::vector<BurstTruth>& truth() const { return truth_; }

 private:
  double noise(const WorldPoint& head);
  // The sample of a head at `head` over a surface at `surface`.
  MeasurementRecord reading(const WorldPoint& head, double surface, bool hole);

  ProbeSettings settings_;
  const Surface& surface_;
  int activeLens_;
  int coarsePower_ = 10;
  int finePower_ = 10;
  int frequency_ = 700;
  std::mt19937_64 random_;
  std::vector<MeasurementRecord> records_;
  std::vector<BurstTruth> truth_;
  std::size_t next_ = 0;
  std::int64_t start_ = 0;
  std::int64_t period_ = 1;
};

}  // namespace qv::sim

#pragma once

#include <vector>

#include "platform/Clock.h"

namespace qv::test {

// Time moves only when asked: by pauses and by `advance`.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startSecondsSinceMidnight = 36000.0)
      : midnightOffset_(startSecondsSinceMidnight) {}
  double secondsSinceMidnight() override;
  double monotonicSeconds() override { return now_; }
  void pause(double seconds) override;
  void advance(double seconds) { now_ += seconds > 0 ? seconds : 0; }

  std::vector<double> pauses;  // every pause asked for, in order

 private:
  double now_ = 0;
  double midnightOffset_;
};

}  // namespace qv::test

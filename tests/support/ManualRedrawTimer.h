#pragma once

#include "preview/RedrawTimer.h"

namespace qv::test {

// The redraw delay as a test sees it: started or not; the test fires it by
// calling RedrawScheduler::tick.
class ManualRedrawTimer final : public RedrawTimer {
 public:
  void start() override {
    running = true;
    ++starts;
  }
  void stop() override { running = false; }

  bool running = false;
  int starts = 0;
};

}  // namespace qv::test

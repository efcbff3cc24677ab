#pragma once

namespace qv {

// The preview window's one-shot delay before a full redraw
// (RedrawScheduler::kDelayMs); when it fires, its owner calls
// RedrawScheduler::tick.
class RedrawTimer {
 public:
  virtual ~RedrawTimer() = default;
  // (Re)starts the delay: requests before it fires merge into one redraw.
  virtual void start() = 0;
  virtual void stop() = 0;
};

}  // namespace qv

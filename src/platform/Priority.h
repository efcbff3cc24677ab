#pragma once

#include <string>

namespace qv {

// Raises the process to real-time scheduling for the timing-critical parts
// (the measuring stroke, homing) and back.
class Priority {
 public:
  virtual ~Priority() = default;
  virtual void setRealtime(bool on) = 0;
};

// SCHED_FIFO where the system permits it; otherwise the program stays at
// normal priority, which start-up says once (realtimeRefusal).
class SystemPriority final : public Priority {
 public:
  void setRealtime(bool on) override;
  // Empty when this process may use SCHED_FIFO (tried, and undone at once);
  // otherwise the sentence that tells the user why not and what to do.
  static std::string realtimeRefusal();

 private:
  bool raised_ = false;
  int oldPolicy_ = 0;
  int oldPriority_ = 0;
};

}  // namespace qv

#pragma once

namespace qv {

// Raises the process to real-time scheduling for the timing-critical parts
// (the measuring stroke, homing) and back.
class Priority {
 public:
  virtual ~Priority() = default;
  virtual void setRealtime(bool on) = 0;
};

// SCHED_FIFO where the system permits it; otherwise the program quietly stays
// at normal priority.
class SystemPriority final : public Priority {
 public:
  void setRealtime(bool on) override;

 private:
  bool raised_ = false;
  int oldPolicy_ = 0;
  int oldPriority_ = 0;
};

}  // namespace qv

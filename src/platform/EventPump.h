#pragma once

namespace qv {

// Lets pending window events run (the operator's clicks, timers) at the fixed
// points where a long operation allows it.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void runPending() = 0;
};

// For code that runs where no window exists.
class NoEvents final : public EventPump {
 public:
  void runPending() override {}
};

}  // namespace qv

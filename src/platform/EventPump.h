#pragma once

namespace qv {

// Lets pending window events run (the operator's clicks, timers) at the fixed
// points where a long operation allows it.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void runPending() = 0;
  // True when running less often changes nothing but how soon what arrived
  // is seen (no timers, no counted runs): a wait that lets machine time go by
  // over its idle passes at once may then leave out their runs.
  virtual bool mayBeSkipped() const { return false; }
};

// For code that runs where no window exists.
class NoEvents final : public EventPump {
 public:
  void runPending() override {}
  bool mayBeSkipped() const override { return true; }
};

}  // namespace qv

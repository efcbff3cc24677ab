#pragma once

#include <functional>

namespace qv {

class Clock;
class EventPump;

// The one shape of every "repeat ... until ..., letting events run" wait: a
// pass of work, pending events (when allowed), then the test that ends it.
// Events run between complete operations only, never inside one.
class PollLoop {
 public:
  PollLoop(EventPump& events, Clock& clock);

  // Repeats: `pass`, then pending events when `letEvents` allows (asked each
  // time, so a flag such as `instroke` keeps its say), until `done`.
  void until(const std::function<void()>& pass, const std::function<bool()>& done,
             const std::function<bool()>& letEvents);
  // The same with events after every pass.
  void until(const std::function<void()>& pass, const std::function<bool()>& done);

  // Seconds since the loop began; lets a pass bound what it waits for.
  double elapsed() const;

 private:
  EventPump& events_;
  Clock& clock_;
  double start_;
};

}  // namespace qv

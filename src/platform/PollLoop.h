#pragma once

#include <functional>

namespace qv {

class Clock;
class EventPump;

// The one shape of every "repeat until ..., letting events run" wait: a pass
// of work, then pending events (when allowed), until a pass says it is done.
// The events also run after the last pass, so a handler that was waiting for
// the end of the motion sees it at once.
class PollLoop {
 public:
  PollLoop(EventPump& events, Clock& clock);

  // Repeats `pass` until it returns true. `letEvents` is asked after every
  // pass, so a flag such as `instroke` keeps its say while the loop runs.
  void until(const std::function<bool()>& pass, const std::function<bool()>& letEvents);
  // Shorthand: events always run between passes.
  void until(const std::function<bool()>& pass);

  // Seconds since the loop began; lets a pass bound what it waits for.
  double elapsed() const;

 private:
  EventPump& events_;
  Clock& clock_;
  double start_;
};

}  // namespace qv

/*
 * Runs each wait as a pass, then events when allowed, then the test. The first pass therefore
 * always runs, even when done() is already true; elapsed counts from construction.
 */
#include "platform/PollLoop.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"

namespace qv {

PollLoop::PollLoop(EventPump& events, Clock& clock)
    : events_(events), clock_(clock), start_(clock.monotonicSeconds()) {}

void PollLoop::until(const std::function<void()>& pass, const std::function<bool()>& done,
                     const std::function<bool()>& letEvents) {
  do {
    pass();
    if (letEvents()) events_.runPending();
  } while (!done());
}

void PollLoop::until(const std::function<void()>& pass, const std::function<bool()>& done) {
  until(pass, done, [] { return true; });
}

double PollLoop::elapsed() const { return clock_.monotonicSeconds() - start_; }

}  // namespace qv

#pragma once

#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "platform/EventPump.h"

namespace qv::test {

// Runs scripted actions (an abort click, a timer) at the first event run at
// or after their time on the given clock; or, with `atRun`, at the n-th event
// run (1 = the first).
class ScriptedEventPump final : public EventPump {
 public:
  explicit ScriptedEventPump(Clock& clock) : clock_(clock) {}
  void at(double seconds, std::function<void()> action);
  void atRun(int run, std::function<void()> action);
  void runPending() override;

  int runs = 0;  // how many times events were let run
  // What each run costs on the clock (a busy redraw), and a look taken at
  // every run after it.
  double runSeconds = 0;
  std::function<void()> everyRun;

 private:
  struct Action {
    double time;
    int run;
    std::function<void()> action;
    bool done = false;
  };
  Clock& clock_;
  std::vector<Action> actions_;
};

}  // namespace qv::test

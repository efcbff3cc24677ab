/*
 * Fires each pending scripted action once, at the first run where its run count or clock time has
 * been reached.
 */
#include "ScriptedEventPump.h"

namespace qv::test {

void ScriptedEventPump::at(double seconds, std::function<void()> action) {
  actions_.push_back({seconds, 0, std::move(action)});
}

void ScriptedEventPump::atRun(int run, std::function<void()> action) {
  actions_.push_back({0, run, std::move(action)});
}

void ScriptedEventPump::runPending() {
  ++runs;
  // The pause comes before the time is read, so actions falling within this run's cost fire now.
  if (runSeconds > 0) clock_.pause(runSeconds);
  if (everyRun) everyRun();
  const double now = clock_.monotonicSeconds();
  // Index loop: an action may add further actions.
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].done) continue;
    const bool due = actions_[i].run > 0 ? runs >= actions_[i].run : now >= actions_[i].time;
    if (!due) continue;
    actions_[i].done = true;
    // Copied because an action that adds actions may reallocate the vector.
    auto action = actions_[i].action;
    action();
  }
}

}  // namespace qv::test

/*
 * Checks PollLoop::until, which repeats a pass function, then a pump of events, then an end test,
 * until the test returns true. An optional third function can skip the events on a pass.
 * ScriptedEventPump counts its runs and fires the action scheduled for each run. elapsed() is
 * measured on the VirtualClock from the loop's start, not from the clock's zero.
 */
#include "platform/PollLoop.h"

#include <gtest/gtest.h>

#include <string>

#include "ScriptedEventPump.h"
#include "VirtualClock.h"

namespace qv::test {
namespace {

TEST(PollLoop, EventsRunBetweenEachPassAndTheTestThatEndsIt) {
  VirtualClock clock;
  ScriptedEventPump events(clock);
  std::string order;
  int passes = 0;
  events.atRun(1, [&] { order += "E"; });
  events.atRun(2, [&] { order += "E"; });
  events.atRun(3, [&] { order += "E"; });
  PollLoop loop(events, clock);
  loop.until([&] { order += "P"; ++passes; }, [&] { order += "T"; return passes == 3; });
  // PETPETPET shows the order within each pass: the pass, then the events, then the test.
  EXPECT_EQ(order, "PETPETPET");
  EXPECT_EQ(events.runs, 3);
}

TEST(PollLoop, EventsAreAskedForOnEveryPass) {
  VirtualClock clock;
  ScriptedEventPump events(clock);
  int passes = 0;
  bool allowed = true;
  PollLoop loop(events, clock);
  // The second pass forbids events, the third allows them again.
  loop.until([&] { allowed = ++passes != 2; }, [&] { return passes == 3; },
             [&] { return allowed; });
  // Events are skipped on the second of three passes, so the pump runs twice.
  EXPECT_EQ(events.runs, 2);
}

TEST(PollLoop, ElapsedFollowsTheClockFromTheStart) {
  VirtualClock clock;
  // The clock starts at 100, yet four passes of 0.25 give exactly 1.0, so elapsed counts from the
  // loop's start.
  clock.advance(100);
  ScriptedEventPump events(clock);
  PollLoop loop(events, clock);
  loop.until([&] { clock.advance(0.25); }, [&] { return loop.elapsed() >= 1.0; });
  EXPECT_DOUBLE_EQ(loop.elapsed(), 1.0);
}

}  // namespace
}  // namespace qv::test

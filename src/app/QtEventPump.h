#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/EventPump.h"

namespace qv {

// Window events during the program's waits. On a machine in virtual time
// (the tests) the waits pass far faster than the wall clock: the events then
// run once a millisecond of wall time instead of at every poll, and the waits
// may leave out their idle passes. Window timers run on the wall clock either
// way.
class QtEventPump final : public EventPump {
 public:
  explicit QtEventPump(bool virtualTime = false) : virtual_(virtualTime) { sinceRun_.start(); }
  void runPending() override {
    if (virtual_ && sinceRun_.nsecsElapsed() < kVirtualTimeGapNs) return;
    QCoreApplication::processEvents();
    sinceRun_.restart();
  }
  bool mayBeSkipped() const override { return virtual_; }

 private:
  static constexpr qint64 kVirtualTimeGapNs = 1'000'000;
  bool virtual_;
  QElapsedTimer sinceRun_;
};

}  // namespace qv

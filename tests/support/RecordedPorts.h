#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/EventPump.h"
#include "platform/StatusStrip.h"
#include "preview/PreviewCanvas.h"

namespace qv::test {

// The status strip as a record of what it was told.
class StatusRecord final : public StatusStrip {
 public:
  void showstatus(const std::string& text) override { texts.push_back(text); }
  void showprogress(float fraction) override { progress.push_back(fraction); }
  void shownote(const std::string& text) override {
    notes.push_back(text);
    if (onNote) onNote();
  }
  std::vector<std::string> texts;
  std::vector<float> progress;
  std::vector<std::string> notes;
  std::function<void()> onNote;  // when a note comes (a test reads the clock)
};

class PlotCount final : public PreviewCanvas {
 public:
  void clear() override { ++clears; }
  void plot(double, double) override { ++plots; }
  int clears = 0;
  long plots = 0;
};

// Runs the test's hook each time events are let run; the scan lets them run
// inside its waits and once after each line.
class HookedEvents final : public EventPump {
 public:
  void runPending() override {
    for (auto& h : hooks) h();
  }
  std::vector<std::function<void()>> hooks;
};

}  // namespace qv::test

#pragma once

#include <string>

namespace qv {

// The status strip at the bottom of the main window: a message and a
// progress bar with its percentage.
class StatusStrip {
 public:
  virtual ~StatusStrip() = default;
  virtual void showstatus(const std::string& text) = 0;
  // A fraction 0 to 1; outside values are taken as the nearer end.
  virtual void showprogress(float fraction) = 0;
  // A note after the message: the time a scan has left, the size and heights
  // of the data in memory. The next message clears it. Where nobody reads
  // it (the command line), it is left out.
  virtual void shownote(const std::string& text) { (void)text; }
};

// For work that shows no status.
class NoStatusStrip final : public StatusStrip {
 public:
  void showstatus(const std::string&) override {}
  void showprogress(float) override {}
};

// The fraction the bar shows for a requested one.
float progressFraction(float fraction);
// The percentage beside the bar: "57%", empty at 0.
std::string progressPercent(float fraction);

}  // namespace qv

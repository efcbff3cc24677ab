#pragma once

#include <array>
#include <string>

namespace qv {

class JogView;

// What the jog dialog shows of its state, and the bookkeeping every part of
// its rules shares: which `Command1` buttons are enabled, the status line,
// the mode, whether coordinate entry runs, and the commands running. Button
// indices are those of the `Command1` array: 0 to 5, 11 and 12 jog, 6 stops,
// 7, 8 and 9 open the Home, Zero and Goto menus.
class JogPanel {
 public:
  static constexpr int kButtons = 13;
  static constexpr int kStop = 6;
  static constexpr int kHome = 7;
  static constexpr int kZero = 8;
  static constexpr int kGoto = 9;

  explicit JogPanel(JogView& view) : view_(view) {}
  JogView& view() { return view_; }

  bool commandEnabled(int index) const { return enabled_[index]; }
  bool exitEnabled() const { return exitEnabled_; }
  bool continuous() const { return continuous_; }
  bool inEntry() const { return entry_; }
  bool frameWhite() const { return frameWhite_; }
  const std::string& status() const { return status_; }
  bool statusBold() const { return statusBold_; }

  // Every `Command1` button on or off, but `keep1` and `keep2` on.
  void setEnabled(bool on, int keep1 = -1, int keep2 = -1);
  void enable(int index, bool on);
  void setExitEnabled(bool on);
  void setContinuous(bool on);
  void setEntry(bool on);
  void setFrameWhite(bool white);
  // The status line is repainted at once.
  void showStatus(const std::string& text);
  void setStatusBold(bool bold);
  // Tells the form to show the state now.
  void changed();

  // A command begins (nested presses count too); the first one clears
  // `stopped`. `end` is true when the last running command has ended.
  void begin();
  bool end();
  bool running() const { return running_ > 0; }
  // A stop or a fault seen during the present command ends its remaining legs.
  bool stopped() const { return stopped_; }
  void stop() { stopped_ = true; }
  // The dialog is closing: nothing new starts, waits end.
  bool closing() const { return closing_; }
  void close() { closing_ = true; }

 private:
  JogView& view_;
  std::array<bool, kButtons> enabled_{};
  bool exitEnabled_ = false;
  bool continuous_ = false;
  bool entry_ = false;
  bool frameWhite_ = false;
  std::string status_;
  bool statusBold_ = true;
  int running_ = 0;
  bool stopped_ = false;
  bool closing_ = false;
};

}  // namespace qv

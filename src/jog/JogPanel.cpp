/*
 * Each setter stores one field of the dialog's shown state and then calls changed, which asks the
 * JogView to repaint, so every change shows at once. begin and end keep a nesting count of running
 * commands.
 */
#include "jog/JogPanel.h"

#include "jog/JogView.h"

namespace qv {

void JogPanel::setEnabled(bool on, int keep1, int keep2) {
  for (int i = 0; i < kButtons; ++i) enabled_[i] = on || i == keep1 || i == keep2;
  changed();
}

void JogPanel::enable(int index, bool on) {
  enabled_[index] = on;
  changed();
}

void JogPanel::setExitEnabled(bool on) {
  exitEnabled_ = on;
  changed();
}

void JogPanel::setContinuous(bool on) {
  continuous_ = on;
  changed();
}

void JogPanel::setEntry(bool on) {
  entry_ = on;
  changed();
}

void JogPanel::setFrameWhite(bool white) {
  // An unchanged colour skips the repaint.
  if (white == frameWhite_) return;
  frameWhite_ = white;
  changed();
}

void JogPanel::showStatus(const std::string& text) {
  status_ = text;
  changed();
}

void JogPanel::setStatusBold(bool bold) {
  statusBold_ = bold;
  changed();
}

void JogPanel::changed() {
  view_.stateChanged();
}

void JogPanel::begin() {
  // Only the outermost begin clears stopped_, so a stop seen during a nested press still ends the
  // outer command.
  if (running_++ == 0) stopped_ = false;
}

bool JogPanel::end() {
  return --running_ == 0;
}

}  // namespace qv

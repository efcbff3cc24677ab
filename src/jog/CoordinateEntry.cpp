#include "jog/CoordinateEntry.h"

#include <array>
#include <cmath>
#include <string>

#include "jog/JogContext.h"
#include "jog/JogMoves.h"
#include "jog/JogPanel.h"
#include "jog/JogView.h"
#include "platform/Clock.h"
#include "platform/Operator.h"
#include "platform/PollLoop.h"
#include "servo/AxisTable.h"
#include "text/NumberText.h"

namespace qv {

namespace {
// The frame caption blinks: white for half the period.
constexpr double kBlinkPeriod = 0.8;
constexpr double kEntryPass = 0.005;
}  // namespace

CoordinateEntry::CoordinateEntry(const JogContext& context, JogPanel& panel, JogMoves& moves)
    : c_(context), panel_(panel), moves_(moves) {}

void CoordinateEntry::go() {
  for (int b = 0; b < 3; ++b) {
    if (!completeNumber(panel_.view().positionText(b))) {
      c_.op.beep();
      return;
    }
  }
  gotostate_ = 1;
  panel_.showStatus("");
}

void CoordinateEntry::run() {
  JogView& view = panel_.view();
  gotostate_ = 0;
  panel_.enable(JogPanel::kGoto, true);
  panel_.setEntry(true);
  std::array<std::string, 3> saved;
  for (int b = 0; b < 3; ++b) saved[b] = view.positionText(b);
  PollLoop loop(c_.events, c_.clock);
  loop.until(
      [&] {
        panel_.setFrameWhite(std::fmod(loop.elapsed(), kBlinkPeriod) >= kBlinkPeriod / 2);
        c_.clock.pause(kEntryPass);
      },
      [&] { return gotostate_ > 0 || panel_.closing(); });
  panel_.setFrameWhite(false);
  const bool go = gotostate_ == 1 && !panel_.closing();
  std::array<double, 3> typed{};
  for (int b = 0; b < 3; ++b) {
    if (go) {
      const std::string text =
          formatNumber(completeNumber(view.positionText(b)).value_or(0), patterns::kFixed4);
      view.setPositionText(b, text);
      typed[b] = val(text);
    } else {
      view.setPositionText(b, saved[b]);
    }
  }
  // The entry ends before the move, so that the stop key and the readout
  // work while the machine travels.
  gotostate_ = 0;
  panel_.enable(JogPanel::kGoto, false);
  panel_.setEntry(false);
  if (!go) return;
  // X is axis 1, Y is axis 0 shown reversed, Z is axis 2.
  auto& a = c_.axes;
  a.workpos[2] = typed[2];
  a.workpos[1] = typed[0];
  a.workpos[0] = -typed[1];
  if (!moves_.refused()) moves_.moveToWorkpos();
  moves_.followMachine();
}

}  // namespace qv

/*
 * Turns a click on Home, Zero or Goto into one command. click marks the panel busy, shows that
 * button's popup menu, runs the chosen item through run, and then gives the buttons back. Homing
 * uses the speed, acceleration and back-offs that load copied from the settings, so load must come
 * first. Homing and going to zero give up at once when moves_.refused() says so.
 */
#include "jog/JogCommands.h"

#include "config/ScanSettings.h"
#include "jog/CoordinateEntry.h"
#include "jog/JogContext.h"
#include "jog/JogMoves.h"
#include "jog/JogPanel.h"
#include "jog/JogRates.h"
#include "jog/JogReadouts.h"
#include "jog/ZeroCommands.h"
#include "platform/Operator.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"

namespace qv {

JogCommands::JogCommands(const JogContext& context, JogPanel& panel, JogMoves& moves,
                         const JogReadouts& readouts, CoordinateEntry& entry)
    : c_(context), panel_(panel), moves_(moves), readouts_(readouts), entry_(entry) {}

void JogCommands::load(const ScanSettings& settings) {
  homespeed_ = settings.homeSpeed;
  homeaccel_ = settings.homeAccel;
  // Indexed by the same axis number that home receives: m1 for axis 0 (Y), m2 for axis 1 (X) and
  // m3 for axis 2 (Z).
  homebackoff_ = {settings.m1HomeBackoff, settings.m2HomeBackoff, settings.m3HomeBackoff};
}

void JogCommands::click(int index) {
  // This is tested before the range and running checks because the entry runs inside the Goto
  // command that this same method started, and GO must still reach it then.
  if (index == JogPanel::kGoto && panel_.inEntry()) {
    entry_.go();
    return;
  }
  // Indexes outside Home..Goto are ignored, as is any click while a command runs or the dialog is
  // closing.
  if (index < JogPanel::kHome || index > JogPanel::kGoto || panel_.running() ||
      panel_.closing())
    return;
  panel_.begin();
  panel_.setEnabled(false, JogPanel::kStop);
  const JogMenu menu = index == JogPanel::kHome   ? JogMenu::Home
                       : index == JogPanel::kZero ? JogMenu::Zero
                                                  : JogMenu::Goto;
  const JogMenuItem item = panel_.view().chooseFromMenu(menu);
  // A menu that ends because the dialog is closing runs nothing, but the clean-up below still
  // happens.
  if (!panel_.closing()) run(item);
  panel_.view().focusSink();
  panel_.end();
  panel_.setEnabled(true);
  panel_.showStatus("");
}

void JogCommands::run(JogMenuItem item) {
  switch (item) {
    // X is axis 1 and Y is axis 0, matching the axis names Y, X, Z.
    case JogMenuItem::HomeX:
      home(1);
      break;
    case JogMenuItem::HomeY:
      home(0);
      break;
    case JogMenuItem::HomeZ:
      home(2);
      break;
    case JogMenuItem::HomeAll:
      homeall();
      break;
    case JogMenuItem::ZeroX:
    case JogMenuItem::ZeroY:
    case JogMenuItem::ZeroZ:
    case JogMenuItem::ZeroAll:
      zero(item);
      break;
    case JogMenuItem::GotoZero:
      gotozero();
      break;
    case JogMenuItem::GotoPosition:
      entry_.run();
      break;
    case JogMenuItem::None:
      break;
  }
}

void JogCommands::home(int n) {
  if (moves_.refused()) return;
  c_.servo.homing.homeaxis(n, homeaccel_, perSecond(homespeed_), homebackoff_[n]);
  moves_.followMachine();
}

void JogCommands::homeall() {
  if (moves_.refused()) return;
  // The homing calls this back. It keeps following the machine and returns false once stop has
  // been pressed or the dialog is closing.
  c_.servo.homing.homeall(homeaccel_, perSecond(homespeed_), homebackoff_, [&] {
    moves_.followMachine();
    return !panel_.stopped() && !panel_.closing();
  });
}

void JogCommands::zero(JogMenuItem item) {
  ZeroCommands zero(c_.servo.homing, c_.zero);
  // One probe reading serves both zeroz and zeroall. For ZeroZ or ZeroAll, an invalid reading
  // brings the kNoReference message after the zeroing has run.
  const ProbeReadout& reading = readouts_.lastReadout();
  if (item == JogMenuItem::ZeroX) zero.zerox();
  if (item == JogMenuItem::ZeroY) zero.zeroy();
  if (item == JogMenuItem::ZeroZ) {
    zero.zeroz(reading);
    panel_.setStatusBold(false);
    panel_.showStatus("");
  }
  if (item == JogMenuItem::ZeroAll) zero.zeroall(reading);
  const bool z = item == JogMenuItem::ZeroZ || item == JogMenuItem::ZeroAll;
  if (z && !reading.valid) c_.op.tell(kNoReference);
  moves_.followMachine();
}

void JogCommands::gotozero() {
  if (moves_.refused()) return;
  auto& a = c_.axes;
  auto& m = c_.servo.motion;
  // The target is the work origin. Example: with Z at 1.0 and work zero Z at 0.5, X and Y first
  // travel to their zero at Z 1.0. Up to two full moves to the origin then follow, each only if no
  // fault, stop or close has come first.
  for (int n = 0; n < 3; ++n) a.workpos[n] = 0;
  // Above work zero Z stays up while X and Y travel; at or below it, Z first.
  bool fault = m.getposition(2) > a.zeropos[2]
                   ? moves_.movexyzwait(a.zeropos[0], a.zeropos[1], m.getposition(2))
                   : moves_.movexyzwait(m.getposition(0), m.getposition(1), a.zeropos[2]);
  // One command: a stop or a fault in one leg ends the whole sequence.
  for (int leg = 0; leg < 2 && !fault && !panel_.stopped() && !panel_.closing(); ++leg)
    fault = moves_.movexyzwait(a.zeropos[0], a.zeropos[1], a.zeropos[2]);
  // This also runs after a fault or a stop.
  moves_.followMachine();
}

}  // namespace qv

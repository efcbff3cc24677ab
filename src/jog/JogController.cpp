#include "jog/JogController.h"

#include "config/ControlSettings.h"
#include "platform/AtomicFile.h"
#include "platform/EventPump.h"
#include "platform/Operator.h"
#include "scan/NewScanFlags.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"
#include "text/NumberText.h"

namespace qv {

JogController::JogController(const JogContext& context, JogView& view)
    : c_(context),
      settings_(context.settings),
      panel_(view),
      rates_(c_, panel_),
      moves_(c_, panel_, rates_),
      readouts_(c_),
      power_(c_, panel_),
      entry_(c_, panel_, moves_),
      commands_(c_, panel_, moves_, readouts_, entry_),
      keys_(panel_, moves_, rates_, commands_, [this] { exitjog(); }) {}

JogController::~JogController() {
  c_.servo.faults.setjogcloser({});
}

void JogController::load() {
  c_.op.busyPointer(true);
  // Opening the dialog is the operator acting: a key asks again to enable.
  c_.servo.faults.askagain();
  // The scan.cfg of this moment, not the one read at start-up.
  loadscansettings(c_.appFolder, c_.op, settings_);
  readouts_.load(settings_.lensNumber);
  power_.load(settings_.powerLevel);

  panel_.setEnabled(false);
  panel_.setExitEnabled(false);
  commands_.load(settings_);
  for (int n = 0; n < kAxisCount; ++n) setscale(c_.axes, n, settings_.motorScale(n));
  c_.axes.axisnames = {"Y", "X", "Z"};
  rates_.load(settings_);

  panel_.setEnabled(true);
  panel_.setExitEnabled(true);
  panel_.setContinuous(c_.control.jogContinuousDefault);
  c_.servo.state.abortflag = false;
  moves_.load();
  c_.servo.faults.setjogcloser([this] { abortClose(); });
}

void JogController::activate() {
  c_.op.busyPointer(false);
  moves_.activate();
  panel_.changed();
  panel_.view().focusSink();
}

void JogController::deactivate() {
  // A release that arrives in another window must not leave an axis running.
  moves_.endJog();
  rates_.adjustRelease();
}

void JogController::unload() {
  moves_.followMachine();
  c_.servo.faults.setjogcloser({});
}

void JogController::exitjog() {
  if (panel_.inEntry()) {
    entry_.cancel();
    return;
  }
  if (panel_.closing()) return;
  panel_.close();
  moves_.endJog();
  rates_.adjustRelease();
  panel_.setEnabled(false);
  panel_.setExitEnabled(false);
  // A move still running is brought to rest before its position is written.
  if (panel_.running())
    c_.servo.motion.stopall();
  else
    c_.servo.motion.stopxyz();
  panel_.showStatus("");
  c_.events.runPending();
  writeJogPos();
  panel_.setEnabled(true);
  panel_.setExitEnabled(true);
  panel_.view().closeDialog();
}

void JogController::cancel() {
  c_.newscan.newscancancel = true;
  exitjog();
  c_.newscan.newscanjog = false;
}

void JogController::abortClose() {
  closedByAbort_ = true;
  panel_.close();
  moves_.endJog();
  rates_.adjustRelease();
  if (panel_.inEntry()) entry_.cancel();
  panel_.view().closeDialog();
}

void JogController::writeJogPos() {
  std::string text;
  for (int n = 0; n < 3; ++n)
    text += plainNumber(c_.servo.motion.getposition(n) - c_.axes.zeropos[n]) + "\r\n";
  std::string error;
  // The program's own file: a link planted in its place is replaced, not written through.
  if (!replaceFile(c_.appFolder / "jog.pos", text, error, Links::Replace))
    c_.op.tell("Could not write " + error);
}

}  // namespace qv

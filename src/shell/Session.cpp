/*
 * Builds one program's Session from the application folder and starts its probe and controller
 * when asked; shutdown turns the drives off and closes the card. The members are initialised in
 * their declaration order in Session.h: the configuration fills axes, control and settings before
 * the card library, clock, priority, probe and servo are built from them. Virtual time replaces
 * both the wall clock and the priority handling.
 */
#include "shell/Session.h"

#include "shell/StartupProgress.h"

namespace qv {

namespace {

// In virtual time nothing can delay a stroke: the scan keeps normal priority.
class NormalPriority final : public Priority {
 public:
  // Raising or lowering the priority is ignored, so a scan in virtual time runs at normal
  // priority.
  void setRealtime(bool) override {}
};

}  // namespace

// Virtual time is used only when it is asked for and the card library grants it. The card's
// machine clock is used when the card gives one, the system clock otherwise.
Session::Session(std::filesystem::path folder, Operator& oper, EventPump& pump,
                 StartupProgress& progress, Options options)
    : appFolder(std::move(folder)),
      op(oper),
      events(pump),
      startup_(appFolder, op, events, progress),
      caption_(startup_.readConfiguration(axes, control, settings)),
      card(appFolder),
      virtualTime_(options.virtualTime && card.requestVirtualTime()),
      machineClock_(card.machineClock()),
      priority_(virtualTime_ ? std::unique_ptr<Priority>(std::make_unique<NormalPriority>())
                             : std::make_unique<SystemPriority>()),
      clock(machineClock_ ? *machineClock_ : static_cast<Clock&>(systemClock_)),
      priority(*priority_),
      probeLibrary(appFolder),
      probe(&probeLibrary),
      servo(card, axes, op, events, clock, priority, control.controllerAddress, appFolder) {}

void Session::startProbe() {
  startup_.startProbe(probe, settings, probeLibrary.loadError());
}

bool Session::startController() {
  // Remembers whether the card opened, which decides what shutdown does; the answer is whether the
  // drives are enabled.
  cardOpen_ = startup_.startController(card, servo, control);
  return servo.state.drivesenabled;
}

std::string Session::priorityNote() const {
  // In virtual time no priority is raised, so there is nothing to report.
  return virtualTime_ ? std::string() : SystemPriority::realtimeRefusal();
}

void Session::shutdown() {
  // Returns at once for a card that never opened, and on a second call, because cardOpen_ is
  // cleared below.
  if (!cardOpen_) return;
  // The drives go off before the card closes, while the card can still be written to.
  servo.faults.drivesoff();
  card.closePCISERVO();
  cardOpen_ = false;
}

JogContext Session::jogContext() {
  return {servo, axes, probe, zero, newscan, control, settings, op, events, clock, appFolder};
}

ScanContext Session::scanContext(StatusStrip& status, PreviewCanvas& canvas) {
  return {settings, flags, scanState, grid, zero, axes, servo, probe, view, canvas, status,
          op, events, priority, clock, control.scanOptions};
}

}  // namespace qv

/*
 * Presents one simulated machine. Machine owns a MachineCore and forwards the clock, ports, fault
 * switches and truth queries to it, while Faces holds the card library and the two probe libraries
 * built over that same core. The core is constructed before the faces and, as the earlier member,
 * destroyed after them. Faults take effect as differences from the last list kept in faults_.
 */
#include "sim/Machine.h"

#include "sim/MachineCore.h"
#include "sim/SimCardLibrary.h"
#include "sim/SimProbeLibrary.h"

namespace qv::sim {

// The library faces over the parts.
struct Machine::Faces {
  // The flag chooses the ethernet variant for one probe library and the parallel variant for the
  // other.
  explicit Faces(MachineCore& core) : card(core), ethernet(core, true), parallel(core, false) {}
  SimCardLibrary card;
  SimProbeLibrary ethernet;
  SimProbeLibrary parallel;
};

// Delegates, so default settings go through the same construction.
Machine::Machine() : Machine(MachineSettings{}) {}

Machine::Machine(const MachineSettings& settings)
    : core_(std::make_unique<MachineCore>(settings)),
      faces_(std::make_unique<Faces>(*core_)),
      faults_(settings.faults) {}

Machine::~Machine() = default;

const MachineSettings& Machine::settings() const {
  return core_->settings();
}
CardLibrary& Machine::card() {
  return faces_->card;
}
ProbeLibrary& Machine::probe(bool ethernet) {
  // The cast gives both branches of the conditional the base type, so either face returns as
  // ProbeLibrary&.
  return ethernet ? static_cast<ProbeLibrary&>(faces_->ethernet) : faces_->parallel;
}
Clock& Machine::clock() {
  return core_->clock();
}

int Machine::in(int port) {
  return core_->in(port);
}
void Machine::out(int port, int value) {
  core_->out(port, value);
}
double Machine::now() {
  return core_->clock().monotonicSeconds();
}
void Machine::pause(double seconds) {
  core_->clock().pause(seconds);
}
std::int64_t Machine::skipIdlePasses(double maxSeconds) {
  return core_->skipIdlePasses(maxSeconds);
}

void Machine::setVirtualTime(bool on) { core_->clock().setVirtual(on); }
bool Machine::virtualTime() const {
  return core_->clock().isVirtual();
}

void Machine::setControllerPower(bool on) {
  core_->setPower(on);
}
void Machine::setStuckBusy(int axis, bool stuck) {
  core_->setStuckBusy(axis, stuck);
}
void Machine::setObstacle(int axis, double axisInches) {
  core_->setObstacle(axis, axisInches);
}
void Machine::clearObstacle(int axis) {
  core_->setObstacle(axis, std::nullopt);
}
void Machine::setEmergencyStop(bool active) {
  core_->setEmergencyStop(active);
}
void Machine::setProbeAnswering(bool answering) {
  core_->setProbeAnswering(answering);
}
void Machine::setProbeLostAfter(int bursts) {
  core_->setProbeLostAfter(bursts);
}

void Machine::switchFaults(const FaultSettings& f) {
  // Each fault is compared with the previous list, so switching the same list twice does nothing
  // and an unchanged fault is not applied again.
  const FaultSettings was = faults_;
  faults_ = f;
  if (f.powerOff != was.powerOff) setControllerPower(!f.powerOff);
  if (f.stuckBusyAxis != was.stuckBusyAxis) {
    // A negative axis means none. The old axis is released before the new one is stuck, so this
    // path keeps at most one axis stuck.
    if (was.stuckBusyAxis >= 0) setStuckBusy(was.stuckBusyAxis, false);
    if (f.stuckBusyAxis >= 0) setStuckBusy(f.stuckBusyAxis, true);
  }
  if (f.obstacleAxis != was.obstacleAxis || f.obstaclePosition != was.obstaclePosition) {
    // The obstacle is cleared and set again when either its axis or its position changes.
    if (was.obstacleAxis >= 0) clearObstacle(was.obstacleAxis);
    if (f.obstacleAxis >= 0) setObstacle(f.obstacleAxis, f.obstaclePosition);
  }
  if (f.emergencyStop != was.emergencyStop) setEmergencyStop(f.emergencyStop);
  if (f.probeSilent != was.probeSilent) setProbeAnswering(!f.probeSilent);
  if (f.probeLostAfter != was.probeLostAfter) setProbeLostAfter(f.probeLostAfter);
}

void Machine::watchFaults(FaultLook look, double everySeconds) {
  // An empty look clears the watch in the core.
  if (!look) return core_->setWatch({}, everySeconds);
  core_->setWatch(
      [this, look = std::move(look)] {
        // A look that returns nothing leaves the faults as they are.
        if (const auto f = look()) switchFaults(*f);
      },
      everySeconds);
}

std::string Machine::protocolMisuse() const {
  std::string all;
  // Each misuse line ends with a newline, so an empty list gives an empty string.
  for (const auto& line : core_->misuse()) all += line + "\n";
  return all;
}
void Machine::clearProtocolMisuse() {
  core_->misuse().clear();
}

double Machine::axisCounts(int axis) {
  // Truth queries bring the simulation up to the current time before reading.
  core_->update();
  return core_->mechanics(axis).counts();
}
double Machine::axisInches(int axis) {
  core_->update();
  return core_->mechanics(axis).inches();
}
WorldPoint Machine::position() {
  core_->update();
  return core_->world();
}
double Machine::surfaceHeight(double x, double y) const {
  return core_->surface().height(x, y);
}
const std::vector<BurstTruth>& Machine::burstTruth() const {
  return core_->probe().truth();
}
const std::vector<MeasurementRecord>& Machine::burstRecords() const {
  return core_->probe().burst();
}
std::uint8_t Machine::outputRegister() const {
  return core_->outputRegister();
}

}  // namespace qv::sim

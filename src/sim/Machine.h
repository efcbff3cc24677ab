#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "probe/ProbeRecords.h"
#include "sim/MachineSettings.h"
#include "sim/WorldPoint.h"

namespace qv {
class CardLibrary;
class ProbeLibrary;
class Clock;
}  // namespace qv

namespace qv::sim {

class MachineCore;

// One whole simulated machine: the card with its LM628 chips, the motors and
// switches, the laser probe, the surface under it and the machine's clock.
// Not thread-safe: the program drives it from one thread.
class Machine {
 public:
  Machine();
  // Throws std::runtime_error with a readable text when the settings cannot
  // be used (an unreadable surface image).
  explicit Machine(const MachineSettings& settings);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineSettings& settings() const;

  // The card's ports as the card library gives them.
  CardLibrary& card();
  // The probe library: the ethernet variant answers FifoInit(1), the parallel
  // one FifoDetect, FifoInit and FifoInitEx at the configured port address.
  ProbeLibrary& probe(bool ethernet);
  // The machine's time: in virtual time each port access costs
  // portAccessMicroseconds and a pause advances it by its length.
  Clock& clock();

  // Direct port access (what card() does), and the time in machine seconds.
  int in(int port);
  void out(int port, int value);
  double now();
  void pause(double seconds);
  // See CardLibrary::skipIdlePasses.
  std::int64_t skipIdlePasses(double maxSeconds);
  // Switches between virtual and real time; the time goes on from where it is.
  void setVirtualTime(bool on);
  bool virtualTime() const;

  // Faults, switched at run time.
  void setControllerPower(bool on);  // back on: every chip starts as after RESET
  void setStuckBusy(int axis, bool stuck);
  void setObstacle(int axis, double axisInches);
  void clearObstacle(int axis);
  void setEmergencyStop(bool active);
  void setProbeAnswering(bool answering);
  void setProbeLostAfter(int bursts);  // see FaultSettings::probeLostAfter
  // A list of faults: those that differ from the list before it (at first,
  // the settings' own) take effect, each as its setter above makes it. A
  // probe loss counts its bursts from here.
  void switchFaults(const FaultSettings& faults);
  // Faults switched while the machine runs: `look` is asked at most once
  // every `everySeconds` of machine time, on a port access or a probe
  // routine, and gives a list when there is a new one.
  using FaultLook = std::function<std::optional<FaultSettings>()>;
  // The last list switched (at first, the settings' own).
  const FaultSettings& faults() const { return faults_; }
  void watchFaults(FaultLook look, double everySeconds);

  // Every protocol misuse seen so far, one line each; empty when none.
  std::string protocolMisuse() const;
  void clearProtocolMisuse();

  // Truth, brought up to the current time first.
  double axisCounts(int axis);                     // real (encoder) position, absolute counts
  double axisInches(int axis);                     // the same in the axis's inches
  WorldPoint position();                           // the probe head in world inches
  double surfaceHeight(double x, double y) const;  // world inches
  // The samples of the last burst, oldest first.
  const std::vector<BurstTruth>& burstTruth() const;
  // What the probe reported for them.
  const std::vector<MeasurementRecord>& burstRecords() const;
  std::uint8_t outputRegister() const;  // what the host last wrote to B + 14

 private:
  struct Faces;
  std::unique_ptr<MachineCore> core_;
  std::unique_ptr<Faces> faces_;
  FaultSettings faults_;  // the last list switched
};

}  // namespace qv::sim

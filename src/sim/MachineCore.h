#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/LaserProbe.h"
#include "sim/Lm628Chip.h"
#include "sim/MachineSettings.h"
#include "sim/Mechanics.h"
#include "sim/SimClock.h"
#include "sim/Surface.h"
#include "sim/WorldPoint.h"

namespace qv::sim {

// The machine's parts and the card's port map:
//   B + 2n     command (write) / status (read) of the chip of axis n
//   B + 2n + 1 data of the chip of axis n
//   B + 12     home switches, bit n = 1 while the switch of axis n is closed
//   B + 14     output register (write); bit 0 reads 1 while not enabled
// The parts step together, one chip sample at a time, only as far as the
// host has got in time; nothing moves between the host's accesses.
class MachineCore {
 public:
  explicit MachineCore(const MachineSettings& settings);

  int in(int port) { return read(port, access()); }
  void out(int port, int value) { write(port, value, access()); }
  // Called by a polling wait at the end of each pass. When the pass only read
  // statuses and switches, saw them steady, and took as long as the pass
  // before, the passes after it would read the same until the next change:
  // the time of as many whole passes as pass before that change, within
  // `maxSeconds` and before the fault watch's next look, goes by at once.
  // Returns how many passes went by (0 in real time).
  std::int64_t skipIdlePasses(double maxSeconds);
  // Brings every part up to the current time.
  void update() { catchUp(clock_.ticks()); }

  const MachineSettings& settings() const { return settings_; }
  SimClock& clock() { return clock_; }
  LaserProbe& probe() { return probe_; }
  const Surface& surface() const { return surface_; }
  Mechanics& mechanics(int axis) { return mechanics_[axis]; }
  WorldPoint world() const;
  std::uint8_t outputRegister() const { return output_; }

  // The tick of the first sample of a burst asked for now (see
  // ProbeSettings::servoClock).
  std::int64_t burstStart() const {
    const std::int64_t now = clock_.ticks();
    return settings_.probe.servoClock ? now / sampleTicks_ * sampleTicks_ : now;
  }
  // Lets time pass until the probe's burst is complete.
  void completeBurst();

  void setPower(bool on);
  void setStuckBusy(int axis, bool stuck);
  void setEmergencyStop(bool active) {
    update();
    hostChanged_ = true;
    emergencyStop_ = active;
  }
  void setObstacle(int axis, std::optional<double> axisInches);
  bool probeAnswering() const { return !probeSilent_ && !probeLost_; }
  void setProbeAnswering(bool on) { probeSilent_ = !on; }
  // The probe delivers `bursts` more bursts and is lost during the next
  // one; -1: never. Either way a probe lost before is back.
  void setProbeLostAfter(int bursts) {
    burstsBeforeLoss_ = bursts;
    probeLost_ = false;
  }
  // A burst has started: the count towards the loss goes on.
  void burstStarted() {
    if (burstsBeforeLoss_ == 0) probeLost_ = true;
    if (burstsBeforeLoss_ >= 0) --burstsBeforeLoss_;
  }

  // `look` runs at most once every `everySeconds` of machine time, from a
  // port access or a probe routine (lookForFaults), and may switch faults.
  void setWatch(std::function<void()> look, double everySeconds);
  void lookForFaults() {
    const std::int64_t now = clock_.ticks();
    if (now >= nextLook_) lookAt(now);
  }

  std::vector<std::string>& misuse() { return misuse_; }

 private:
  // The tick of one port access, with every part brought up to it.
  std::int64_t access() {
    const std::int64_t now = clock_.access();
    if (now >= nextLook_) lookAt(now);
    if (now >= nextTick_) catchUp(now);
    return now;
  }
  void lookAt(std::int64_t now);
  int read(int port, std::int64_t now);
  void write(int port, int value, std::int64_t now);
  void catchUp(std::int64_t now);
  void stepSample(std::int64_t tick);
  // The chips and motors through one sample; the probe's samples up to it.
  void stepMotion(std::int64_t tick);
  void captureBurst(std::int64_t tick, const WorldPoint& before);
  // What the status and switch ports read once no chip is busy.
  std::uint64_t steadyPorts() const;
  bool quiescent() const;
  bool enabled() const { return (output_ & 0x04) != 0 && !emergencyStop_; }
  bool drives(int axis) const { return power_ && enabled() && chips_[axis].driving(); }

  MachineSettings settings_;
  std::vector<std::string> misuse_;
  SimClock clock_;
  std::int64_t sampleTicks_ = 2048;
  std::int64_t nextTick_ = 2048;
  std::array<Mechanics, 4> mechanics_;
  std::array<Lm628Chip, 4> chips_;
  // The state before a sample that may have to be undone (skipIdlePasses).
  std::array<Mechanics, 4> savedMechanics_;
  std::array<Lm628Chip, 4> savedChips_;
  Surface surface_;
  LaserProbe probe_;
  std::uint8_t output_ = 0;
  bool power_ = true;
  bool emergencyStop_ = false;
  bool probeSilent_ = false;
  bool probeLost_ = false;
  int burstsBeforeLoss_ = -1;
  // The fault watch: none until setWatch.
  std::function<void()> look_;
  std::int64_t lookTicks_ = 0;
  std::int64_t nextLook_ = INT64_MAX;

  // The polling passes seen by skipIdlePasses.
  bool hostChanged_ = true;          // a write or data read since the last pass
  std::int64_t portsChangedAt_ = 0;  // the sample that last changed steadyPorts()
  std::int64_t passEnd_ = 0;
  std::int64_t passTicks_ = 0;
};

}  // namespace qv::sim

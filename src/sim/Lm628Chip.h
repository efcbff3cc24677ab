#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::sim {

// One LM628/LM629 motion controller as its host sees it through the command
// and data ports, with its trajectory generator. Time comes in chip clock
// ticks from outside; the generator steps once per sample (2048 ticks) when
// the card calls `sample`. The motor and encoder live outside the chip: the
// chip gets the encoder count and gives the desired position.
class Lm628Chip {
 public:
  struct Timing {
    std::int64_t busyTicks = 120;     // after a command byte and after each data word
    std::int64_t resetTicks = 9000;   // RESET holds busy this long
    std::uint8_t resetStatus = 0x84;  // or 0xC4
    double ticksPerSecond = 6e6;      // only for the times in misuse reports
  };

  Lm628Chip(int axis, const Timing& timing, int indexCounts, std::vector<std::string>* misuse);

  // Host side. `now` is the tick of the access.
  std::uint8_t readStatus(std::int64_t now) const {
    // During RESET only the busy bit shows; afterwards the reset status.
    std::uint8_t s = now < resetUntil_ ? 0 : flags_;
    if (busy(now)) s |= 1;
    return s;
  }
  std::uint8_t readData(std::int64_t now);
  void writeCommand(std::int64_t now, std::uint8_t code);
  void writeData(std::int64_t now, std::uint8_t byte);

  // The state of a chip that has just been powered or reset, at `now`.
  void powerUp(std::int64_t now);
  void setStuckBusy(bool stuck) { stuckBusy_ = stuck; }
  // From this tick on the status stays as it is until the next sample or host access.
  std::int64_t steadyFrom() const { return busyUntil_ > resetUntil_ ? busyUntil_ : resetUntil_; }

  // One sample of the generator and the loop checks. The encoder count must be
  // current (see `encoderMoved`).
  void sample(std::int64_t now);
  // The motor's encoder after it moved (absolute counts). With the motor off
  // the desired position stays with it, so closing the loop moves nothing.
  void encoderMoved(std::int64_t encoderAbsolute) {
    encoder_ = encoderAbsolute;
    if (!motorOn_) pos_ = chipEncoder() * 65536;
  }
  // Nothing would change on the next samples while the encoder stays put.
  bool quiescent() const;

  // The loop drives the motor: motor on and a filter that has a gain.
  bool driving() const { return motorOn_ && filter_.kp != 0; }
  // Desired position in absolute encoder counts (with its fraction).
  double desiredAbsolute() const {
    return static_cast<double>(pos_) / 65536.0 + static_cast<double>(offset_);
  }

  // RDDP and RDRP.
  std::int32_t desiredPosition() const;
  std::int32_t realPosition() const;

 private:
  enum class Transfer { None, Write, Read };
  enum class Mode { Idle, Position, Velocity, Stopping };
  struct Filter {
    int ds = 0;
    std::uint16_t kp = 0, ki = 0, kd = 0, il = 0;
  };

  bool busy(std::int64_t now) const { return stuckBusy_ || now < busyUntil_; }
  void misuse(std::int64_t now, const std::string& what);
  void begin(std::int64_t now, std::uint8_t code);
  void finishWrite();
  void reset();
  void applyStart(std::int64_t now);
  void complete();
  void clearLoaded() { accLoaded_ = velLoaded_ = posLoaded_ = false; }
  std::uint16_t signals() const;
  std::int64_t errorNow() const;
  void stepGenerator();
  void stepPosition();
  void motorOff();
  void prepareRead(std::uint32_t value, int bytes);
  std::int64_t chipEncoder() const { return encoder_ - offset_; }

  int axis_;
  Timing timing_;
  int indexCounts_;
  std::vector<std::string>* misuse_;

  // Host interface.
  std::int64_t busyUntil_ = 0;
  std::int64_t resetUntil_ = 0;
  bool stuckBusy_ = false;
  std::uint8_t flags_ = 0;
  std::uint8_t command_ = 0;
  Transfer transfer_ = Transfer::None;
  int expected_ = 0;  // bytes of the current command's data
  int done_ = 0;
  std::uint8_t buffer_[14] = {};
  std::uint8_t lastData_ = 0;

  // Loaded but not yet applied.
  std::uint16_t trajectoryWord_ = 0;
  std::uint32_t bufferedAcc_ = 0, bufferedVel_ = 0;
  std::int32_t bufferedPos_ = 0;
  bool accLoaded_ = false, velLoaded_ = false, posLoaded_ = false;
  bool startPending_ = false;
  Filter loadedFilter_;
  bool filterPending_ = false;

  // In force.
  Filter filter_;
  bool motorOn_ = false;
  Mode mode_ = Mode::Idle;
  bool forward_ = true;
  std::int64_t acc_ = 0;     // counts/sample^2 x 65536
  std::int64_t vmax_ = 0;    // counts/sample x 65536
  std::int64_t vel_ = 0;     // signed
  std::int64_t pos_ = 0;     // desired position x 65536, chip counts
  std::int64_t target_ = 0;  // chip counts
  std::int64_t offset_ = 0;  // encoder count that the chip calls 0
  std::int64_t encoder_ = 0;
  std::int64_t previousEncoder_ = 0;
  std::int64_t previousDesired_ = 0;
  std::int64_t integral_ = 0;
  std::int32_t realVelocity_ = 0;
  enum class ErrorCheck { None, Interrupt, Stop } errorCheck_ = ErrorCheck::None;
  std::uint16_t errorLimit_ = 0;
  bool breakpointArmed_ = false;
  std::int64_t breakpoint_ = 0;
  bool indexArmed_ = false;
  std::int64_t indexPosition_ = 0;
  std::uint16_t interruptMask_ = 0;
  bool port12_ = false;
};

}  // namespace qv::sim

/*
 * Emulates one LM628 motion controller as its host sees it. Command bytes go to writeCommand,
 * which dispatches in begin. Data bytes pass through writeData and readData into a 14-byte buffer,
 * and finishWrite applies a completed write. Trajectory and filter values stay in a loaded set
 * until STT or UDF marks them pending; the next sample applies them, steps the profile generator
 * in 16.16 fixed point, and updates the error, breakpoint, index and wraparound flags. Command and
 * data accesses are refused during the busy window set by the previous byte, and protocol mistakes
 * go to the misuse list instead of failing.
 */
#include "sim/Lm628Chip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qv::sim {

namespace {

// Command bytes the chip accepts; begin only reports any other value as unknown.
enum Code : std::uint8_t {
  RESET = 0x00,
  STT = 0x01,
  DFH = 0x02,
  SIP = 0x03,
  UDF = 0x04,
  PORT8 = 0x05,
  PORT12 = 0x06,
  RDDV = 0x07,
  RDDP = 0x08,
  RDIP = 0x09,
  RDRP = 0x0A,
  RDRV = 0x0B,
  RDSIGS = 0x0C,
  RDSUM = 0x0D,
  LPES = 0x1A,
  LPEI = 0x1B,
  MSKI = 0x1C,
  RSTI = 0x1D,
  LFIL = 0x1E,
  LTRJ = 0x1F,
  SBPA = 0x20,
  SBPR = 0x21,
};

// Scale of pos_, vel_ and acc_: one encoder count is 65536 units, so 1.5 counts is 98304.
constexpr std::int64_t kOne = 65536;  // 16.16 fixed point

// Rounds towards minus infinity, where C++ division truncates: floorDiv(-3, 2) gives -2, while -3
// / 2 gives -1. Negative fixed-point positions need this so that -0.5 counts has the integer part
// -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::string hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFF);
  return b;
}

// Words are sent more significant byte first.
std::uint16_t word(const std::uint8_t* b, int i) {
  // Word i starts at byte 2i, so bytes 0x12, 0x34 give 0x1234.
  return static_cast<std::uint16_t>((b[2 * i] << 8) | b[2 * i + 1]);
}
// Two consecutive words with the first as the upper half: words 0x0001, 0x0002 give 0x00010002.
std::uint32_t longword(const std::uint8_t* b, int i) {
  return (static_cast<std::uint32_t>(word(b, i)) << 16) | word(b, i + 1);
}

}  // namespace

Lm628Chip::Lm628Chip(int axis, const Timing& timing, int indexCounts,
                     std::vector<std::string>* misuse)
    : axis_(axis), timing_(timing), indexCounts_(indexCounts), misuse_(misuse) {
  // reset() takes offset_ from encoder_, which is still 0 here, so the chip's 0 starts at absolute
  // count 0.
  reset();
}

void Lm628Chip::misuse(std::int64_t now, const std::string& what) {
  // Without a list the report is dropped.
  if (!misuse_) return;
  // A driver stuck in a bad loop would fill memory; the first ones tell enough.
  constexpr std::size_t kKept = 1000;
  if (misuse_->size() >= kKept) return;
  char at[64];
  // Prefixes the time in seconds derived from the tick: tick 3000000 at 6e6 ticks per second reads
  // 0.500000 s.
  std::snprintf(at, sizeof at,
                "%.6f s, axis %d: ", static_cast<double>(now) / timing_.ticksPerSecond, axis_);
  misuse_->push_back(at + what);
}

void Lm628Chip::powerUp(std::int64_t now) {
  reset();
  // reset() leaves transfer_ alone, so a half-finished transfer is dropped here.
  transfer_ = Transfer::None;
  // Both windows end together, so readStatus shows only the busy bit until the reset time has
  // passed.
  busyUntil_ = resetUntil_ = now + timing_.resetTicks;
}

void Lm628Chip::reset() {
  // The current position becomes 0; filter, trajectory and buffers are cleared.
  offset_ = encoder_;
  previousEncoder_ = encoder_;
  pos_ = vel_ = target_ = 0;
  previousDesired_ = 0;
  acc_ = vmax_ = 0;
  mode_ = Mode::Idle;
  motorOn_ = false;
  forward_ = true;
  filter_ = loadedFilter_ = Filter{};
  filterPending_ = startPending_ = false;
  trajectoryWord_ = 0;
  bufferedAcc_ = bufferedVel_ = 0;
  bufferedPos_ = 0;
  clearLoaded();
  // Error checking is off until LPEI or LPES loads a limit (assumed).
  errorCheck_ = ErrorCheck::None;
  errorLimit_ = 0;
  integral_ = 0;
  realVelocity_ = 0;
  // A chip that reports 0xC4 after RESET has its breakpoint armed at 0, where
  // the position also is: bit 6 then comes back after every RSTI while the
  // axis stands at 0 (reads 0xC0 as drivers know it).
  breakpointArmed_ = (timing_.resetStatus & 0x40) != 0;
  breakpoint_ = 0;
  indexArmed_ = false;
  indexPosition_ = 0;
  interruptMask_ = 0;
  port12_ = false;
  // The status restarts as the configured reset status, which the host sees once resetUntil_
  // passes.
  flags_ = timing_.resetStatus;
}

void Lm628Chip::writeCommand(std::int64_t now, std::uint8_t code) {
  // A command written while busy is lost entirely, and any transfer it would have cut short goes
  // on.
  if (busy(now)) {
    misuse(now, "command " + hex(code) + " written while busy (ignored)");
    return;
  }
  begin(now, code);
}

void Lm628Chip::begin(std::int64_t now, std::uint8_t code) {
  // A new command always ends the previous transfer; its partial bytes are discarded without being
  // applied.
  if (transfer_ != Transfer::None) {
    misuse(now, "command " + hex(command_) + " cut short after " + std::to_string(done_) + " of " +
                    std::to_string(expected_) + " data bytes by command " + hex(code));
  }
  command_ = code;
  transfer_ = Transfer::None;
  expected_ = done_ = 0;
  // Every command is busy for busyTicks after its byte; RESET lengthens this below.
  busyUntil_ = now + timing_.busyTicks;
  switch (code) {
    case RESET:
      reset();
      busyUntil_ = resetUntil_ = now + timing_.resetTicks;
      break;
    case PORT8:
      port12_ = false;
      break;
    case PORT12:
      port12_ = true;
      break;
    case DFH: {
      // The current position becomes 0, the desired position moves with it.
      const std::int64_t shift = chipEncoder();
      offset_ += shift;
      pos_ -= shift * kOne;
      target_ -= shift;
      previousDesired_ -= shift;
      break;
    }
    case SIP:
      // sample() latches the position at the next index mark crossed and then disarms this.
      indexArmed_ = true;
      break;
    case UDF:
      // UDF and STT only mark; sample() applies them at the start of the next sample, the filter
      // first.
      filterPending_ = true;
      break;
    case STT:
      startPending_ = true;
      break;
    case LPEI:
    case LPES:
    case MSKI:
    case RSTI:
      transfer_ = Transfer::Write;
      expected_ = 2;
      break;
    case SBPA:
    case SBPR:
      transfer_ = Transfer::Write;
      expected_ = 4;
      break;
    case LFIL:
    case LTRJ:
      transfer_ = Transfer::Write;
      expected_ = 2;  // the control word tells how many follow
      break;
    case RDSIGS:
      // Read commands fill buffer_ at once, so the host reads the value as it stood when the
      // command arrived.
      prepareRead(signals(), 2);
      break;
    case RDIP:
      prepareRead(static_cast<std::uint32_t>(indexPosition_), 4);
      break;
    case RDDP:
      prepareRead(static_cast<std::uint32_t>(desiredPosition()), 4);
      break;
    case RDRP:
      prepareRead(static_cast<std::uint32_t>(realPosition()), 4);
      break;
    case RDDV:
      prepareRead(static_cast<std::uint32_t>(vel_), 4);
      break;
    case RDRV:
      // RDRV and RDSUM send only the low 16 bits, so a velocity of -1 reads as 0xFF 0xFF.
      prepareRead(static_cast<std::uint32_t>(realVelocity_), 2);
      break;
    case RDSUM:
      prepareRead(static_cast<std::uint32_t>(integral_), 2);
      break;
    default:
      misuse(now, "unknown command " + hex(code));
      break;
  }
}

// Packs the value most significant byte first: 0x12345678 gives 12 34 56 78 in 4 bytes and 56 78
// in 2.
void Lm628Chip::prepareRead(std::uint32_t value, int bytes) {
  transfer_ = Transfer::Read;
  expected_ = bytes;
  for (int i = 0; i < bytes; ++i)
    buffer_[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

void Lm628Chip::writeData(std::int64_t now, std::uint8_t byte) {
  if (busy(now)) {
    misuse(now, "data byte " + hex(byte) + " written while busy (ignored)");
    return;
  }
  if (transfer_ == Transfer::Read) {
    // A write during a read sets command error bit 0x02 and leaves the read where it was.
    flags_ |= 0x02;
    misuse(now, "data byte " + hex(byte) + " written while command " + hex(command_) +
                    " has data to be read");
    return;
  }
  if (transfer_ != Transfer::Write) {
    misuse(now, "data byte " + hex(byte) + " written without a command expecting it");
    return;
  }
  // buffer_ holds 14 bytes, the length of the largest LTRJ: a control word plus three longwords.
  buffer_[done_++] = byte;
  if (done_ % 2 != 0) return;  // busy only after the second byte of a word
  busyUntil_ = now + timing_.busyTicks;
  // Once the control word is in, the length follows from its bits. For LFIL it is 2 bytes per set
  // bit of the low nibble plus the control word, so 0x0A gives 2 * (1 + 2) = 6. For LTRJ it is 4
  // bytes for each of bits 0x20, 0x08 and 0x02, so 0x2A gives 2 + 12 = 14.
  if (done_ == 2 && (command_ == LFIL || command_ == LTRJ)) {
    const std::uint16_t control = word(buffer_, 0);
    if (command_ == LFIL) {
      expected_ = 2 * (1 + std::popcount(static_cast<unsigned>(control & 0x0F)));
    } else {
      const int values =
          ((control & 0x20) ? 1 : 0) + ((control & 0x08) ? 1 : 0) + ((control & 0x02) ? 1 : 0);
      expected_ = 2 + 4 * values;
    }
  }
  // A control word with no value bits leaves expected_ at 2, so the command finishes on that word.
  if (done_ == expected_) {
    finishWrite();
    transfer_ = Transfer::None;
  }
}

void Lm628Chip::finishWrite() {
  switch (command_) {
    case LPEI:
    case LPES:
      // The unsigned limit is compared with the absolute error in sample(). On excess, LPES opens
      // the loop and LPEI only sets the flag.
      errorLimit_ = word(buffer_, 0);
      errorCheck_ = command_ == LPES ? ErrorCheck::Stop : ErrorCheck::Interrupt;
      break;
    case SBPA:
      // The longword is taken as signed chip counts.
      breakpoint_ = static_cast<std::int32_t>(longword(buffer_, 0));
      breakpointArmed_ = true;
      break;
    case SBPR:
      // Relative to the desired position (assumed).
      breakpoint_ = desiredPosition() +
                    static_cast<std::int64_t>(static_cast<std::int32_t>(longword(buffer_, 0)));
      breakpointArmed_ = true;
      break;
    case MSKI:
      interruptMask_ = word(buffer_, 0);
      break;
    case RSTI:
      // A 0 in bits 1 to 6 clears that flag; motor off (bit 7) stays.
      flags_ &= static_cast<std::uint8_t>((word(buffer_, 0) & 0x7E) | 0x80);
      break;
    case LFIL: {
      const std::uint16_t control = word(buffer_, 0);
      // The upper byte goes to ds. Only the gains whose bits are set are replaced, in the order
      // kp, ki, kd, il, each taking the next word.
      loadedFilter_.ds = control >> 8;
      int i = 1;
      if (control & 0x08) loadedFilter_.kp = word(buffer_, i++);
      if (control & 0x04) loadedFilter_.ki = word(buffer_, i++);
      if (control & 0x02) loadedFilter_.kd = word(buffer_, i++);
      if (control & 0x01) loadedFilter_.il = word(buffer_, i++);
      break;
    }
    case LTRJ: {
      const std::uint16_t control = word(buffer_, 0);
      // The word is kept whole so that applyStart can read its mode and relative bits at the next
      // STT.
      trajectoryWord_ = control;
      int i = 1;
      if (control & 0x20) {
        // Values land only in the buffered set; nothing moves until STT and the sample after it.
        bufferedAcc_ = longword(buffer_, i);
        accLoaded_ = true;
        i += 2;
      }
      if (control & 0x08) {
        bufferedVel_ = longword(buffer_, i);
        velLoaded_ = true;
        i += 2;
      }
      if (control & 0x02) {
        bufferedPos_ = static_cast<std::int32_t>(longword(buffer_, i));
        posLoaded_ = true;
      }
      break;
    }
    default:
      break;
  }
}

std::uint8_t Lm628Chip::readData(std::int64_t now) {
  // A read while busy does not advance the transfer, so the host gets the previous byte again.
  if (busy(now)) {
    misuse(now, "data read while busy (stale byte)");
    return lastData_;
  }
  if (transfer_ == Transfer::Read) {
    lastData_ = buffer_[done_++];
    // As with writes, busy begins after every second byte.
    if (done_ % 2 == 0) busyUntil_ = now + timing_.busyTicks;
    if (done_ == expected_) transfer_ = Transfer::None;
    return lastData_;
  }
  if (transfer_ == Transfer::Write) {
    // A read during a write transfer sets command error bit 0x02; the write keeps its progress.
    flags_ |= 0x02;
    misuse(now, "data read while command " + hex(command_) + " expects data to be written");
    return lastData_;
  }
  misuse(now, "data read without a read command");
  return lastData_;
}

std::int32_t Lm628Chip::desiredPosition() const {
  // Integer part of the fixed-point desired position, rounded down: a pos_ of -32768 (-0.5 counts)
  // gives -1.
  return static_cast<std::int32_t>(floorDiv(pos_, kOne));
}

std::int32_t Lm628Chip::realPosition() const {
  return static_cast<std::int32_t>(chipEncoder());
}

std::uint16_t Lm628Chip::signals() const {
  // The signals register's upper byte as the datasheet's table lays it out.
  std::uint16_t s = flags_ & 0xFE;
  if (indexArmed_) s |= 0x0001;
  if (!port12_) s |= 0x0100;
  if (errorCheck_ == ErrorCheck::Stop) s |= 0x0200;
  if (mode_ == Mode::Idle) s |= 0x0400;
  if (mode_ == Mode::Velocity) s |= 0x0800;
  if (forward_) s |= 0x1000;
  if (filterPending_) s |= 0x2000;
  if (accLoaded_) s |= 0x4000;
  // Bit 15 is set when any flag in bits 1 to 6 is also enabled in the interrupt mask.
  if (flags_ & interruptMask_ & 0x7E) s |= 0x8000;
  return s;
}

void Lm628Chip::complete() {
  mode_ = Mode::Idle;
  vel_ = 0;
  // Snapping target_ to the current desired position makes a later relative move start where the
  // profile stopped.
  target_ = floorDiv(pos_, kOne);
  flags_ |= 0x04;
}

void Lm628Chip::motorOff() {
  motorOn_ = false;
  mode_ = Mode::Idle;
  vel_ = 0;
  // Sets motor-off bit 7 together with the 0x04 that complete() sets.
  flags_ |= 0x84;
}

// Applies the trajectory word that LTRJ loaded. Motor off and the two stops are checked first and
// return early; otherwise the acceleration, the velocity and then the mode and target are taken.
// Every path clears the loaded flags, so a second STT without a new LTRJ reuses the word but none
// of its values.
void Lm628Chip::applyStart(std::int64_t now) {
  const std::uint16_t w = trajectoryWord_;
  if (w & 0x0100) {
    motorOff();
    clearLoaded();
    return;
  }
  // Any other start closes the loop again; while the motor was off the
  // desired position followed the encoder, so the motor does not jump.
  motorOn_ = true;
  flags_ &= static_cast<std::uint8_t>(~0x80);
  if (w & 0x0200) {  // abrupt stop: the desired position freezes where it is
    // Truncating the fraction makes the desired position an exact count, and complete() then sets
    // target_ to it.
    pos_ = floorDiv(pos_, kOne) * kOne;
    complete();
    clearLoaded();
    return;
  }
  if (w & 0x0400) {  // smooth stop at the acceleration in force
    // At rest the stop finishes at once; otherwise Stopping decelerates in stepGenerator.
    if (mode_ == Mode::Idle && vel_ == 0)
      complete();
    else
      mode_ = Mode::Stopping;
    clearLoaded();
    return;
  }
  const bool moving = mode_ != Mode::Idle || vel_ != 0;
  std::int64_t acc = acc_;
  // Bit 0x10 makes the loaded acceleration relative to the one in force; without a loaded value
  // the old acceleration stays.
  if (accLoaded_) acc = (w & 0x10) ? acc_ + bufferedAcc_ : bufferedAcc_;
  // During motion the acceleration may only be reloaded with the same value; otherwise the whole
  // start is refused and the command error bit is set, leaving the motion as it was.
  if (moving && accLoaded_ && acc != acc_) {
    flags_ |= 0x02;
    misuse(now, "start with a changed acceleration during motion (ignored, command error)");
    clearLoaded();
    return;
  }
  acc_ = acc;
  // Bit 0x04 likewise makes the velocity relative.
  if (velLoaded_) vmax_ = (w & 0x04) ? vmax_ + bufferedVel_ : bufferedVel_;
  if (w & 0x0800) {
    mode_ = Mode::Velocity;
    // In velocity mode bit 0x1000 chooses the direction; vmax_ is used as a magnitude.
    forward_ = (w & 0x1000) != 0;
  } else {
    if (posLoaded_) {
      // Relative to the last target (assumed), or to where the profile stands
      // after a velocity move or a stop.
      const std::int64_t base = mode_ == Mode::Position ? target_ : floorDiv(pos_, kOne);
      // Example: with bit 0x01, a base of 1000 and a loaded 250 give a target of 1250.
      target_ = (w & 0x01) ? base + bufferedPos_ : bufferedPos_;
    }
    mode_ = Mode::Position;
  }
  clearLoaded();
}

// Moves pos_ one sample towards target_ on a trapezoid profile: it speeds up by acc_ while a full
// stop would still fit in the distance left, holds, then brakes.
void Lm628Chip::stepPosition() {
  const std::int64_t goal = target_ * kOne;
  const std::int64_t rem = goal - pos_;
  if (rem == 0 && vel_ == 0) {
    complete();
    return;
  }
  // Works in the target's direction: s is its sign, so a positive u means approaching.
  const std::int64_t s = rem >= 0 ? 1 : -1;
  const std::int64_t absRem = rem * s;
  std::int64_t u = vel_ * s;  // speed towards the target
  if (u < 0) {
    u = std::min<std::int64_t>(u + acc_, 0);  // still moving away: brake first
  } else {
    const double a = static_cast<double>(acc_);
    // Distance covered while braking from speed x by a each sample.
    auto brake = [a](double x) {
      if (x <= 0) return 0.0;
      if (a <= 0) return std::numeric_limits<double>::infinity();
      // Braking from x takes n = ceil(x / a) samples covering x, x - a and so on: x = 5 and a = 2
      // give n = 3 and 15 - 6 = 9 = 5 + 3 + 1.
      const double n = std::ceil(x / a);
      return n * x - a * n * (n - 1) / 2;
    };
    // Speed c is acceptable if this sample's step c plus the braking distance from the next lower
    // speed c - a stays within the distance left.
    auto canStop = [&](std::int64_t c) {
      return static_cast<double>(c) + brake(static_cast<double>(c) - a) <=
             static_cast<double>(absRem);
    };
    // The candidate speed moves towards vmax_ by at most acc_ from either side, so a lowered vmax_
    // is reached gradually.
    const std::int64_t next = u < vmax_ ? std::min(u + acc_, vmax_) : std::max(u - acc_, vmax_);
    // The candidate is taken if it fits; otherwise the current speed is kept if that still fits,
    // or else the speed drops by acc_.
    if (canStop(next))
      u = next;
    else if (next > u && canStop(u))
      ;  // hold the speed
    else
      u = std::max<std::int64_t>(u - acc_, 0);
    if (u >= absRem || (u == 0 && absRem <= acc_)) {
      // The last step lands on the target; a short move becomes a triangle.
      pos_ = goal;
      complete();
      return;
    }
  }
  vel_ = u * s;
  pos_ += vel_;
}

void Lm628Chip::stepGenerator() {
  switch (mode_) {
    case Mode::Idle:
      return;
    case Mode::Position:
      stepPosition();
      return;
    case Mode::Velocity: {
      // Velocity mode never completes; it only ramps vel_ by acc_ per sample towards the signed
      // vmax_.
      const std::int64_t goal = forward_ ? vmax_ : -vmax_;
      vel_ = vel_ < goal ? std::min(vel_ + acc_, goal) : std::max(vel_ - acc_, goal);
      pos_ += vel_;
      return;
    }
    case Mode::Stopping:
      // Stopping ramps the speed to 0 by acc_ and clamps at 0 so that it cannot overshoot.
      vel_ = vel_ > 0 ? std::max<std::int64_t>(vel_ - acc_, 0)
                      : std::min<std::int64_t>(vel_ + acc_, 0);
      pos_ += vel_;
      if (vel_ == 0) complete();
      return;
  }
}

std::int64_t Lm628Chip::errorNow() const {
  // The error is saturated to 16 bits, as the filter sees it.
  const std::int64_t e = floorDiv(pos_, kOne) - chipEncoder();
  return std::clamp<std::int64_t>(e, -32768, 32767);
}

void Lm628Chip::sample(std::int64_t now) {
  // Order matters: a filter and a start that are both pending take effect before this sample's
  // step and checks.
  if (filterPending_) {
    filter_ = loadedFilter_;
    filterPending_ = false;
  }
  if (startPending_) {
    startPending_ = false;
    applyStart(now);
  }
  const std::int64_t enc = chipEncoder();
  // With the loop open the desired position tracks the encoder, so the error is 0 and closing the
  // loop moves nothing.
  if (!motorOn_) {
    pos_ = enc * kOne;
    vel_ = 0;
  } else {
    stepGenerator();
  }
  const std::int64_t desired = floorDiv(pos_, kOne);
  if (motorOn_) {
    const std::int64_t e = errorNow();
    // The integral accumulates only with a nonzero ki and is clamped to plus or minus il.
    if (filter_.ki != 0)
      integral_ = std::clamp<std::int64_t>(integral_ + e, -filter_.il, filter_.il);
    // Error bit 0x20 is set on every sample over the limit. LPES also opens the loop and pulls the
    // desired position to the encoder.
    if (errorCheck_ != ErrorCheck::None && (e > errorLimit_ || -e > errorLimit_)) {
      flags_ |= 0x20;
      if (errorCheck_ == ErrorCheck::Stop) {
        motorOff();
        pos_ = enc * kOne;
      }
    }
  }
  if (breakpointArmed_) {
    // The breakpoint counts when it lies between the previous and the current desired position,
    // both ends included. A crossing between samples is therefore caught, and an axis standing on
    // the breakpoint sets bit 6 again on every sample.
    const std::int64_t lo = std::min(previousDesired_, desired);
    const std::int64_t hi = std::max(previousDesired_, desired);
    if (breakpoint_ >= lo && breakpoint_ <= hi) flags_ |= 0x40;
  }
  // A mark counts when the encoder crosses a multiple of indexCounts in either direction. Example:
  // with indexCounts 1000, a previous count of 1999 and a current one of 2003, the floors 1 and 2
  // differ, the mark is 2000 and indexPosition_ is 2000 minus offset_.
  if (indexArmed_ && indexCounts_ > 0 &&
      floorDiv(previousEncoder_, indexCounts_) != floorDiv(encoder_, indexCounts_)) {
    const std::int64_t mark =
        floorDiv(std::max(previousEncoder_, encoder_), indexCounts_) * indexCounts_;
    indexPosition_ = mark - offset_;
    flags_ |= 0x08;
    indexArmed_ = false;
  }
  // The position counter covers -2^30 .. 2^30 - 1 (boundary assumed).
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  const std::int64_t before = previousEncoder_ - offset_;
  const bool inside = enc >= -kLimit && enc < kLimit;
  // Bit 0x10 is set only when the count leaves the range, judged in chip counts against the
  // previous sample; staying outside sets nothing further.
  if (!inside && before >= -kLimit && before < kLimit) flags_ |= 0x10;
  // Real velocity is the encoder change over this sample, saturated to 16 bits.
  realVelocity_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(encoder_ - previousEncoder_, -32768, 32767));
  previousEncoder_ = encoder_;
  previousDesired_ = desired;
}

// Checks each thing that would change at the next sample with the encoder still; true lets the
// caller skip samples.
bool Lm628Chip::quiescent() const {
  if (startPending_ || filterPending_ || mode_ != Mode::Idle || vel_ != 0) return false;
  if (previousEncoder_ != encoder_ || realVelocity_ != 0) return false;
  const std::int64_t desired = floorDiv(pos_, kOne);
  if (desired != previousDesired_) return false;
  // An armed breakpoint at the current desired position would set bit 6 at the next sample.
  if (breakpointArmed_ && !(flags_ & 0x40) && desired == breakpoint_) return false;
  if (!motorOn_) return desired == chipEncoder();
  const std::int64_t e = errorNow();
  // An excess error would open the loop under LPES, or set the error flag under LPEI if it is not
  // set yet.
  if (errorCheck_ != ErrorCheck::None && (e > errorLimit_ || -e > errorLimit_) &&
      (errorCheck_ == ErrorCheck::Stop || !(flags_ & 0x20)))
    return false;
  // An unsaturated integral with a nonzero error would keep changing.
  if (filter_.ki != 0 && e != 0 && integral_ > -filter_.il && integral_ < filter_.il) return false;
  return true;
}

}  // namespace qv::sim

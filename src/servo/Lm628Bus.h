#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "servo/CardLibrary.h"

namespace qv {

class Clock;
struct AxisTable;
struct ServoState;

// The card's ports and the LM628 host protocol: a ready poll before every
// byte, big-endian words. Port numbers are the base address plus an offset,
// wrapped to 16 bits as the card library takes them.
class Lm628Bus {
 public:
  // A chip is never busy for more than about 100 us (RESET: 1.5 ms); a ready
  // wait this long means the chip or the card has stopped answering.
  static constexpr double kReadyBound = 1.0;
  // The limited wait before RESET (`readytimeout`).
  static constexpr double kResetReadyLimit = 3.0;

  Lm628Bus(CardLibrary& card, const AxisTable& axes, ServoState& state, Clock& clock);

  // Status byte of axis n, read at once.
  std::uint8_t readstatus(int n);
  // See CardLibrary::skipIdlePasses.
  std::int64_t skipIdlePasses(double maxSeconds) { return card_.skipIdlePasses(maxSeconds); }
  // Polls the status of axis n until it is not busy. False when the wait
  // gave up: after 3 s with `readytimeout` (the caller writes anyway), or
  // after kReadyBound otherwise, which marks the bus stuck.
  bool waitready(int n);
  // Polls the status of axis n until it is not busy or `seconds` have
  // passed: false then, without marking the bus stuck (a step that allows
  // its own wait).
  bool waitreadyfor(int n, double seconds);
  void writecommand(int n, std::uint8_t code);
  void writedata(int n, std::uint8_t byte);
  std::uint8_t readdata(int n);

  // Big-endian bytes of the two's complement value.
  static std::array<std::uint8_t, 4> dec2hex(std::int32_t v);
  void send32(int n, std::int32_t v);
  // The low 16 bits, high byte first.
  void send16(int n, std::int32_t v);
  std::int32_t read32(int n, std::uint8_t code);
  void resetinterrupts(int n);
  void maskinterrupts(int n);
  // STT for a present axis; an absent one gets nothing.
  void startmotion(int n);

  // B + 12: bit n is the home switch of axis n (1 = closed).
  std::uint8_t readhomeswitches();
  // B + 14 read: bit 0 = 1 while the controller is not enabled.
  std::uint8_t readinputs();
  // B + 14 write (the output register).
  void writeoutputs(std::uint8_t value);

  // The nearest 32-bit register value of a real number, halves to even;
  // nothing when it does not fit.
  static std::optional<std::int32_t> registervalue(double x);

  // The axis whose ready wait ran past kReadyBound, or -1. While it is set,
  // no chip byte is written or read (a write to a busy chip is lost anyway),
  // until the fault handling has reported it and calls clearstuck().
  int stuckaxis() const { return stuck_; }
  void clearstuck() { stuck_ = -1; }

 private:
  std::int16_t port(int offset) const;
  // The low byte read from the port at `offset`.
  std::uint8_t inbyte(int offset);

  CardLibrary& card_;
  const AxisTable& axes_;
  ServoState& state_;
  Clock& clock_;
  int stuck_ = -1;
};

}  // namespace qv

#pragma once

#include <cstdint>

#include "servo/CardLibrary.h"

namespace qv::test {

// A plain, careful host for the card's LM628 chips, for tests and benchmarks
// of the simulated machine: every byte goes after a ready wait, words high
// byte first. Values are raw register values (counts, 16.16 per sample).
class Lm628Host {
 public:
  explicit Lm628Host(CardLibrary& card, int base = 0) : card_(card), base_(base) {}

  std::uint8_t status(int axis) { return in(2 * axis); }
  // False when the chip stayed busy for `maxPolls` reads.
  bool waitReady(int axis, long maxPolls = 10'000'000);
  void command(int axis, std::uint8_t code);
  void data(int axis, std::uint8_t byte);
  std::uint8_t readByte(int axis);
  void send16(int axis, std::uint16_t v);
  void send32(int axis, std::uint32_t v);
  std::int32_t read32(int axis, std::uint8_t code);
  std::uint16_t read16(int axis, std::uint8_t code);

  // RSTI with the given mask (0: clear every flag).
  void resetInterrupts(int axis, std::uint16_t keep = 0);
  // RESET and a chip holding position 0 in closed loop with the given
  // proportional gain and error limit (LPES). Returns the status read 10 ms
  // after RESET.
  std::uint8_t initAxis(int axis, std::uint16_t kp = 100, std::uint16_t errorLimit = 2000);
  // LTRJ for a position move (RSTI first), without STT.
  void loadPosition(int axis, std::uint32_t acc, std::uint32_t vel, std::int32_t pos,
                    bool relative = false);
  void loadVelocity(int axis, std::uint32_t acc, std::uint32_t vel, bool forward);
  // LTRJ with a control word alone (stops, motor off), then STT.
  void trajectoryWord(int axis, std::uint16_t word);
  void start(int axis) { command(axis, 0x01); }
  // Polls the status until trajectory complete or one of the fault bits
  // (0xB2); gives that status, or the last one with bit 0 set after `maxPolls`.
  std::uint8_t waitDone(int axis, long maxPolls = 100'000'000);
  // Output register: enable line on (with bit 1).
  void enable() { out(14, 0x06); }
  std::uint8_t homeSwitches() { return in(12); }
  bool notEnabled() { return (in(14) & 1) != 0; }

  std::uint8_t in(int offset) {
    return static_cast<std::uint8_t>(card_.inportpci(static_cast<std::int16_t>(base_ + offset)));
  }
  void out(int offset, int value) {
    card_.outportpci(static_cast<std::int16_t>(base_ + offset), static_cast<std::int16_t>(value));
  }

  // Register values of user speeds for a scale in counts per inch.
  static std::uint32_t velocity(double inchesPerSecond, double countsPerInch);
  static std::uint32_t acceleration(double inchesPerSecond2, double countsPerInch);

 private:
  CardLibrary& card_;
  int base_;
};

}  // namespace qv::test

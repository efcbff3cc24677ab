/*
 * Drives the LM628 chips through a card's ports: each axis has a command/status port at 2*axis and
 * a data port right after it, and every byte waits first for status bit 0 to clear. Composite
 * calls such as initAxis and loadPosition are built from command, send16 and send32. The velocity
 * and acceleration helpers turn inch units into the 16.16 per-sample values these loads send.
 */
#include "Lm628Host.h"

#include <cmath>

namespace qv::test {

namespace {
// One sample is 2048 clocks of 6 MHz.
constexpr double kSample = 2048.0 / 6e6;
}  // namespace

bool Lm628Host::waitReady(int axis, long maxPolls) {
  for (long i = 0; i < maxPolls; ++i)
    if ((status(axis) & 1) == 0) return true;
  return false;
}

void Lm628Host::command(int axis, std::uint8_t code) {
  waitReady(axis);
  out(2 * axis, code);
}

void Lm628Host::data(int axis, std::uint8_t byte) {
  waitReady(axis);
  out(2 * axis + 1, byte);
}

std::uint8_t Lm628Host::readByte(int axis) {
  waitReady(axis);
  return in(2 * axis + 1);
}

void Lm628Host::send16(int axis, std::uint16_t v) {
  data(axis, static_cast<std::uint8_t>(v >> 8));
  data(axis, static_cast<std::uint8_t>(v));
}

void Lm628Host::send32(int axis, std::uint32_t v) {
  send16(axis, static_cast<std::uint16_t>(v >> 16));
  send16(axis, static_cast<std::uint16_t>(v));
}

// Bytes arrive high first, so FF FF FF FE gives -2 after the signed cast.
std::int32_t Lm628Host::read32(int axis, std::uint8_t code) {
  command(axis, code);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | readByte(axis);
  return static_cast<std::int32_t>(v);
}

std::uint16_t Lm628Host::read16(int axis, std::uint8_t code) {
  command(axis, code);
  const std::uint16_t hi = readByte(axis);
  return static_cast<std::uint16_t>((hi << 8) | readByte(axis));
}

void Lm628Host::resetInterrupts(int axis, std::uint16_t keep) {
  command(axis, 0x1D);
  send16(axis, keep);
}

std::uint8_t Lm628Host::initAxis(int axis, std::uint16_t kp, std::uint16_t errorLimit) {
  // After this longer wait the RESET byte is written straight to the command port, skipping
  // command's own default wait.
  waitReady(axis, 3'000'000);
  out(2 * axis, 0x00);
  // 10 ms of status polls (1 us each in virtual time) let the RESET finish.
  std::uint8_t s = 0;
  for (int i = 0; i < 10000; ++i) s = status(axis);
  command(axis, 0x1C);
  send16(axis, 0);
  resetInterrupts(axis);
  command(axis, 0x1A);
  send16(axis, errorLimit);
  command(axis, 0x1E);
  send16(axis, 0x000F);
  send16(axis, kp);
  send16(axis, 15);
  send16(axis, 1000);
  send16(axis, 15);
  command(axis, 0x04);
  loadPosition(axis, 1000, 1000, 0);
  start(axis);
  // A millisecond for the start to act on the next sample.
  for (int i = 0; i < 1000; ++i) status(axis);
  return s;
}

void Lm628Host::loadPosition(int axis, std::uint32_t acc, std::uint32_t vel, std::int32_t pos,
                             bool relative) {
  resetInterrupts(axis);
  command(axis, 0x1F);
  send16(axis, relative ? 0x002B : 0x002A);
  send32(axis, acc);
  send32(axis, vel);
  send32(axis, static_cast<std::uint32_t>(pos));
}

void Lm628Host::loadVelocity(int axis, std::uint32_t acc, std::uint32_t vel, bool forward) {
  resetInterrupts(axis);
  command(axis, 0x1F);
  send16(axis, forward ? 0x1828 : 0x0828);
  send32(axis, acc);
  send32(axis, vel);
}

void Lm628Host::trajectoryWord(int axis, std::uint16_t word) {
  command(axis, 0x1F);
  send16(axis, word);
  start(axis);
}

std::uint8_t Lm628Host::waitDone(int axis, long maxPolls) {
  std::uint8_t s = 0;
  for (long i = 0; i < maxPolls; ++i) {
    s = status(axis);
    // Stops only when the chip is not busy and at least one of the 0xB6 bits is set; that status
    // is returned as read.
    if ((s & 1) == 0 && (s & 0xB6) != 0) return s;
  }
  // Bit 0 is forced on to mark the timeout, since a status returned from inside the loop always
  // has it clear.
  return static_cast<std::uint8_t>(s | 1);
}

std::uint32_t Lm628Host::velocity(double inchesPerSecond, double countsPerInch) {
  return static_cast<std::uint32_t>(
      std::llround(std::abs(inchesPerSecond * countsPerInch) * kSample * 65536.0));
}

std::uint32_t Lm628Host::acceleration(double inchesPerSecond2, double countsPerInch) {
  // Same scale, but per sample squared, so the sample time appears twice.
  return static_cast<std::uint32_t>(
      std::llround(std::abs(inchesPerSecond2 * countsPerInch) * kSample * kSample * 65536.0));
}

}  // namespace qv::test

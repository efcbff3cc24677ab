/*
 * Drives the LM628 chips through the card library's port routines: axis n has its command and
 * status port at base + 2n and its data port at base + 2n + 1, and the switch and I/O ports sit at
 * fixed offsets. Each command or data byte first waits for the chip's busy bit to clear. A wait
 * that runs out without `readytimeout` records the axis in stuck_. From then on, chip writes are
 * dropped and chip reads return 0 until clearstuck(). Multi-byte values go high byte first.
 */
#include "servo/Lm628Bus.h"

#include <cmath>

#include "platform/Clock.h"
#include "servo/AxisTable.h"
#include "servo/CardLibrary.h"
#include "servo/ServoState.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr int kHomeSwitchPort = 12;
constexpr int kIoPort = 14;
constexpr std::uint8_t kBusy = 0x01;
}  // namespace

Lm628Bus::Lm628Bus(CardLibrary& card, const AxisTable& axes, ServoState& state, Clock& clock)
    : card_(card), axes_(axes), state_(state), clock_(clock) {}

std::int16_t Lm628Bus::port(int offset) const {
  // The card library takes 16-bit port numbers; a base such as D800 is held
  // negative, so the sum wraps like the 16-bit arithmetic it stands for.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(state_.base + offset));
}

std::uint8_t Lm628Bus::inbyte(int offset) {
  return static_cast<std::uint8_t>(card_.inportpci(port(offset)) & 0xFF);
}

std::uint8_t Lm628Bus::readstatus(int n) { return inbyte(2 * n); }

// Once an axis is stuck, this returns false at once without polling. With `readytimeout` set, the
// longer reset limit applies and a timeout does not mark the bus stuck.
bool Lm628Bus::waitready(int n) {
  if (stuck_ >= 0) return false;
  if (state_.readytimeout) return waitreadyfor(n, kResetReadyLimit);
  if (waitreadyfor(n, kReadyBound)) return true;
  stuck_ = n;
  return false;
}

// This busy-polls without pausing. The deadline is only checked while the chip is busy, so a ready
// chip returns true on the first read even when seconds is 0.
bool Lm628Bus::waitreadyfor(int n, double seconds) {
  const double start = clock_.monotonicSeconds();
  while (readstatus(n) & kBusy)
    if (clock_.monotonicSeconds() - start > seconds) return false;
  return true;
}

void Lm628Bus::writecommand(int n, std::uint8_t code) {
  // The result of waitready is not used: after a `readytimeout` give-up the byte is still written,
  // and only a stuck mark stops it.
  waitready(n);
  if (stuck_ >= 0) return;
  card_.outportpci(port(2 * n), code);
}

void Lm628Bus::writedata(int n, std::uint8_t byte) {
  waitready(n);
  if (stuck_ >= 0) return;
  card_.outportpci(port(2 * n + 1), byte);
}

std::uint8_t Lm628Bus::readdata(int n) {
  waitready(n);
  if (stuck_ >= 0) return 0;
  return inbyte(2 * n + 1);
}

// For example, -2 becomes FF FF FF FE.
std::array<std::uint8_t, 4> Lm628Bus::dec2hex(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
}

void Lm628Bus::send32(int n, std::int32_t v) {
  for (std::uint8_t b : dec2hex(v)) writedata(n, b);
}

// For example, 0x12345678 sends 0x56 and then 0x78; the upper two bytes are dropped.
void Lm628Bus::send16(int n, std::int32_t v) {
  const auto b = dec2hex(v);
  writedata(n, b[2]);
  writedata(n, b[3]);
}

// While the bus is stuck, each readdata gives 0, so the result is 0.
std::int32_t Lm628Bus::read32(int n, std::uint8_t code) {
  writecommand(n, code);
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u = (u << 8) | readdata(n);
  return static_cast<std::int32_t>(u);
}

void Lm628Bus::resetinterrupts(int n) {
  writecommand(n, 0x1D);
  writedata(n, 0x00);
  writedata(n, 0x00);
}

void Lm628Bus::maskinterrupts(int n) {
  writecommand(n, 0x1C);
  writedata(n, 0x00);
  writedata(n, 0x00);
}

void Lm628Bus::startmotion(int n) {
  if (axes_.present(n)) writecommand(n, 0x01);
}

std::uint8_t Lm628Bus::readhomeswitches() { return inbyte(kHomeSwitchPort); }

std::uint8_t Lm628Bus::readinputs() { return inbyte(kIoPort); }

// This goes straight to the port, with no ready poll and no stuck check.
void Lm628Bus::writeoutputs(std::uint8_t value) { card_.outportpci(port(kIoPort), value); }

std::optional<std::int32_t> Lm628Bus::registervalue(double x) {
  // The bounds are half a unit past the int32 range, so values that round onto the edge pass here.
  // 2147483647.5 rounds half to even to 2147483648, which the next check rejects, while
  // -2147483648.5 rounds to -2147483648 and is kept.
  if (!std::isfinite(x) || x < -2147483648.5 || x > 2147483647.5) return std::nullopt;
  const std::int64_t r = roundhalfeven(x);
  if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

}  // namespace qv

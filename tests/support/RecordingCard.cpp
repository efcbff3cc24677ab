/*
 * Fakes the servo card's ports: each read or write is logged and may advance a virtual clock, and
 * reads are answered from per-port queues, then steady values. The trace helpers build the token
 * strings that Lm628Host's byte sequences should produce when every ready poll succeeds at once.
 */
#include "RecordingCard.h"

#include <cstdio>

#include "VirtualClock.h"

namespace qv::test {

std::int16_t RecordingCard::inportpci(std::int16_t port) {
  if (clock_) clock_->advance(accessTime_);
  log_.push_back({false, port, 0});
  // Queued values win and are used once each. An empty or missing queue falls back to the steady
  // value, then to 0.
  auto q = queued_.find(port);
  if (q != queued_.end() && !q->second.empty()) {
    const int v = q->second.front();
    q->second.pop_front();
    return static_cast<std::int16_t>(v);
  }
  auto s = steady_.find(port);
  return static_cast<std::int16_t>(s == steady_.end() ? 0 : s->second);
}

void RecordingCard::outportpci(std::int16_t port, std::int16_t value) {
  if (clock_) clock_->advance(accessTime_);
  log_.push_back({true, port, value});
}

void RecordingCard::queue(int port, std::vector<int> values) {
  auto& q = queued_[port];
  // Appends, so repeated calls extend the same port's script.
  q.insert(q.end(), values.begin(), values.end());
}

namespace {
std::string token(bool write, int port, int value) {
  char buf[32];
  if (write)
    std::snprintf(buf, sizeof buf, ">%d:%02X", port, value & 0xFFFF);
  else
    std::snprintf(buf, sizeof buf, "<%d", port);
  return buf;
}
}  // namespace

std::string RecordingCard::trace() const {
  std::string out;
  for (const auto& a : log_) {
    if (!out.empty()) out += ' ';
    out += token(a.write, a.port, a.value);
  }
  return out;
}

std::string RecordingCard::writes() const {
  std::string out;
  for (const auto& a : log_) {
    if (!a.write) continue;
    if (!out.empty()) out += ' ';
    out += token(true, a.port, a.value);
  }
  return out;
}

namespace trace {

// A single status read comes before the byte, matching one ready poll that succeeds.
std::string cmd(int n, int code) { return token(false, 2 * n, 0) + " " + token(true, 2 * n, code); }
std::string dat(int n, int byte) {
  return token(false, 2 * n, 0) + " " + token(true, 2 * n + 1, byte);
}
std::string rd(int n) { return token(false, 2 * n, 0) + " " + token(false, 2 * n + 1, 0); }
std::string status(int n) { return token(false, 2 * n, 0); }

std::string word32(int n, long long value) {
  // Masked to 32 bits, so -1 gives four FF bytes, high byte first as send32 sends them.
  const auto u = static_cast<unsigned long>(value) & 0xFFFFFFFFul;
  return join({dat(n, (u >> 24) & 0xFF), dat(n, (u >> 16) & 0xFF), dat(n, (u >> 8) & 0xFF),
               dat(n, u & 0xFF)});
}

std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts) {
    // Empty parts are skipped so no double blanks appear.
    if (p.empty()) continue;
    if (!out.empty()) out += ' ';
    out += p;
  }
  return out;
}

std::string rsti(int n) { return join({cmd(n, 0x1D), dat(n, 0), dat(n, 0)}); }
std::string ltrj(int n, int hi, int lo) { return join({cmd(n, 0x1F), dat(n, hi), dat(n, lo)}); }
std::string position(int n) { return join({cmd(n, 0x08), rd(n), rd(n), rd(n), rd(n)}); }

}  // namespace trace

}  // namespace qv::test

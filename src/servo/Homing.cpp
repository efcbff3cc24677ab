#include "servo/Homing.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Operator.h"
#include "platform/PollLoop.h"
#include "platform/Priority.h"
#include "platform/RegularFile.h"
#include "servo/AxisTable.h"
#include "servo/Faults.h"
#include "servo/Lm628Bus.h"
#include "servo/Motion.h"
#include "servo/ServoState.h"
#include "servo/StallWatch.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr int kRecordSize = 20;
// More than the file ever holds between two line feed bytes: a file that
// runs on without one is no recovery file of ours.
constexpr std::size_t kRecoveryReadLimit = 4096;
static_assert(2 * kRecordSize == Homing::kRecoveryBytes);

void putSingle(std::array<char, 2 * kRecordSize>& out, int at, float x) {
  std::uint32_t u = 0;
  std::memcpy(&u, &x, sizeof u);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
}  // namespace

Homing::Homing(Lm628Bus& bus, AxisTable& axes, ServoState& state, Motion& motion, Faults& faults,
               Operator& op, EventPump& events, Clock& clock, Priority& priority,
               std::filesystem::path appFolder)
    : bus_(bus),
      axes_(axes),
      state_(state),
      motion_(motion),
      faults_(faults),
      op_(op),
      events_(events),
      clock_(clock),
      priority_(priority),
      appFolder_(std::move(appFolder)) {}

bool Homing::homeswitch(int n) {
  return (bus_.readhomeswitches() >> n) & 1;
}

int Homing::homeaxis(int n, double a, double v, double b) {
  if (!axes_.present(n)) return 0;
  if (!homeswitch(n)) {
    op_.tell("Axis" + plainNumber(n + 1) + "(" + faults_.letter(n) + "-axis) home switch is open.");
    return 1;
  }
  priority_.setRealtime(true);
  // The back-off's sign is the side the axis ends on; it approaches from the other.
  const double d = b > 0 ? -v : v;
  motion_.runvelocity(n, a, d);
  int f = waitswitch(n, 1);
  motion_.stopaxis(n, 0);
  if (state_.abortflag) {
    f = 1;
  } else if (f == 0) {
    f = motion_.waitmotion(n);
    if (f == 0) {
      motion_.runvelocity(n, a, d > 0 ? -kCreepSpeed : kCreepSpeed);
      f = waitswitch(n, 0);
      if (state_.abortflag) f = 1;
      motion_.stopaxis(n, 0);
    }
    if (f == 0) {
      f = motion_.waitmotion(n);
      clock_.pause(0.1);
      if (f == 0) f = motion_.relmove(n, a, v, b);
    }
  }
  // A fault in the back-off move counts like any other: the axis stopped
  // somewhere that is not home.
  if (f == 0) {
    if (!axes_.zeroed[n]) {
      axes_.zeropos[n] = motion_.getposition(n);
      axes_.workpos[n] = 0;
    }
    axes_.homepos[n] = motion_.getposition(n);
    axes_.homed[n] = true;
  }
  priority_.setRealtime(false);
  if (allhomed() && allzeroed()) writerecovery();
  return f;
}

bool Homing::homeall(double a, double v, const std::array<double, 3>& b,
                     const std::function<bool()>& goOn) {
  for (int n : {2, 1, 0}) {
    const bool homed = homeaxis(n, a, v, b[n]) == 0;
    if (goOn && !goOn()) return false;
    if (!homed) return false;
  }
  return true;
}

int Homing::waitswitch(int n, int phase) {
  const std::string w = phase > 0 ? "approach." : "backoff.";
  int f = 0;
  std::uint8_t s = 0;
  bool reached = false;
  bool gaveup = false;
  PollLoop loop(events_, clock_);
  StallWatch watch(bus_, axes_, n);
  loop.until(
      [&] {
        if (state_.abortflag) return;
        s = bus_.readstatus(n);
        if (s & Motion::kFaultMask) {
          faults_.servofault(n, s);
          op_.tell("Error: Axis" + plainNumber(n + 1) + ", status" + plainNumber(s) +
                   " during homeswitch " + w);
          f = 1;
        }
      },
      [&] {
        const bool closed = homeswitch(n);
        if (phase > 0 ? !closed : closed) return reached = true;
        // Our own bounds: a chip that stopped answering, or nothing running.
        if (faults_.busfault()) return gaveup = true;
        if (!state_.abortflag && !(s & Motion::kTrajectoryComplete) &&
            watch.stalled(s, loop.elapsed())) {
          faults_.stalled(n);
          return gaveup = true;
        }
        return state_.abortflag || (s & Motion::kTrajectoryComplete);
      },
      // No window events while the slide runs for its switch: one slow event
      // run (a redraw of a large preview on a loaded computer) delays the
      // next look at the switch by as long, and the home switch of X and Y
      // lies only a quarter inch before the travel limit. The readouts catch
      // up once the slide has stopped.
      [] { return false; });
  if (reached) return f;
  if (gaveup) return 1;
  if (state_.abortflag) return f;
  op_.tell("Error: Axis" + plainNumber(n + 1) + ", end of trajectory during homeswitch " + w);
  return 1;
}

bool Homing::setzero(int n) {
  const double position = motion_.getposition(n);
  if (faults_.busfault()) return false;
  axes_.zeropos[n] = position;
  axes_.workpos[n] = 0;
  axes_.zeroed[n] = true;
  return true;
}

bool Homing::allhomed() const {
  return everypresent(axes_.homed);
}

bool Homing::allzeroed() const {
  return everypresent(axes_.zeroed);
}

bool Homing::everypresent(const std::array<bool, kAxisCount>& flags) const {
  for (int n = 0; n < kAxisCount; ++n)
    if (axes_.present(n) && !flags[n]) return false;
  return true;
}

std::array<float, kAxisCount> Homing::recoveryOffsets() const {
  std::array<float, kAxisCount> offsets{};
  for (int n = 0; n < kAxisCount; ++n)
    if (axes_.present(n)) offsets[n] = static_cast<float>(axes_.zeropos[n] - axes_.homepos[n]);
  return offsets;
}

bool Homing::writerecovery() {
  std::array<char, 2 * kRecordSize> bytes{};
  const std::array<float, kAxisCount> offsets = recoveryOffsets();
  for (int n = 0; n < kAxisCount; ++n) {
    putSingle(bytes, 4 * n, offsets[n]);
    putSingle(bytes, kRecordSize + 4 * n, offsets[n]);
  }
  putSingle(bytes, 16, 0.0f);
  putSingle(bytes, kRecordSize + 16, -1.0f);
  // Written in place: whatever follows the two records stays as it was. A
  // link planted in its place is not written through.
  const auto file = recoveryFile();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool written =
      fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) written = ::close(fd) == 0 && written;
  if (!written) op_.tell("Could not write the crash recovery file " + file.string() + ".");
  return written;
}

std::optional<std::string> Homing::recoveryUnwritable() const {
  const auto file = recoveryFile();
  const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  int err = errno;
  if (err == ENOENT) {
    if (::faccessat(AT_FDCWD, appFolder_.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
      return std::nullopt;
    err = errno;
  }
  return std::string(std::strerror(err));
}

std::optional<std::array<float, kAxisCount>> Homing::readrecovery() const {
  // Read as a plain file only: a pipe or a device planted in its place
  // would hold a resume forever.
  std::string text, why;
  if (readRegularFile(recoveryFile(), kRecoveryReadLimit, text, why) != FileRead::Read ||
      text.size() < static_cast<std::size_t>(kRecoveryBytes))
    return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::array<float, kAxisCount> offsets{};
  for (int n = 0; n < kAxisCount; ++n) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[4 * n + i]) << (8 * i);
    std::memcpy(&offsets[n], &u, sizeof u);
  }
  return offsets;
}

}  // namespace qv

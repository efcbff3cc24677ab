/*
 * Answers the probe library routines from MachineCore. Every routine first asks the core to look
 * for switched faults and whether the probe answers. All but the three connection routines also
 * need a successful FifoInit or FifoInitEx. A burst is started by FifoBeginReadMeasurements, read
 * by FifoGetMeasurements and ended by FifoTerminate.
 */
#include "sim/SimProbeLibrary.h"

#include <algorithm>
#include <cstring>

#include "sim/MachineCore.h"

namespace qv::sim {

namespace {
// More samples than any stroke needs: a count beyond it is a mistake.
constexpr std::int32_t kMaxBurst = 10'000'000;
}  // namespace

bool SimProbeLibrary::answering() {
  core_.lookForFaults();
  return core_.probeAnswering();
}

bool SimProbeLibrary::ready() {
  return answering() && initialised_;
}

std::int32_t SimProbeLibrary::FifoDetect() {
  // The ethernet variant is never found this way: it reports 0, as when the probe does not answer.
  if (!answering() || ethernet_) return 0;
  return core_.settings().probe.parallelPort;
}

std::int16_t SimProbeLibrary::FifoInit(std::int32_t connection) {
  if (!answering()) return 0;
  // Ethernet accepts only connection 1. Parallel accepts only the configured port address (0x378
  // by default). A refusal leaves any earlier initialisation in place.
  const bool ok = ethernet_ ? connection == 1 : connection == core_.settings().probe.parallelPort;
  if (ok) initialised_ = true;
  return ok ? 1 : 0;
}

std::int16_t SimProbeLibrary::FifoInitEx(std::int32_t address) {
  if (!answering() || ethernet_) return 0;
  if (address != core_.settings().probe.parallelPort) return 0;
  initialised_ = true;
  return 1;
}

std::int16_t SimProbeLibrary::FifoSetPower(std::int16_t channel, std::int16_t level) {
  if (!ready()) return 0;
  core_.probe().setPower(channel, level);
  return 1;
}

std::int16_t SimProbeLibrary::FifoSetFrequency(std::int32_t hz) {
  if (!ready()) return 0;
  core_.probe().setFrequency(hz);
  return 1;
}

std::int16_t SimProbeLibrary::FifoSetActiveLensIndex(std::uint8_t lens) {
  if (!ready()) return 0;
  return core_.probe().setActiveLens(lens) ? 1 : 0;
}

std::uint8_t SimProbeLibrary::FifoGetLensCount() {
  if (!ready()) return 0;
  return static_cast<std::uint8_t>(core_.probe().lensCount());
}

std::int16_t SimProbeLibrary::FifoGetLens(std::uint8_t lens, LensRecord& record) {
  if (!ready()) return 0;
  const LensSettings* l = core_.probe().lens(lens);
  if (!l) return 0;
  // Zeroing first ends the name with a NUL: at most kNameLength - 1 characters are copied, and
  // longer names are cut.
  std::memset(record.bytes, 0, sizeof record.bytes);
  record.set<std::int16_t>(0, static_cast<std::int16_t>(l->focal));
  std::memcpy(record.bytes + LensRecord::kNameOffset, l->name.data(),
              std::min<std::size_t>(l->name.size(), LensRecord::kNameLength - 1));
  record.set<float>(LensRecord::kMinOffset, l->minMm);
  record.set<float>(LensRecord::kMaxOffset, l->maxMm);
  return 1;
}

std::int16_t SimProbeLibrary::FifoReadMeasurement(MeasurementRecord& record) {
  if (!ready()) return 0;
  // Brings the machine up to the present before the spot and surface are read.
  core_.update();
  record = core_.probe().measure(core_.world());
  return 1;
}

std::int16_t SimProbeLibrary::FifoBeginReadMeasurements(std::int32_t count, std::int32_t,
                                                        std::int32_t,
                                                        std::int32_t periodMicroseconds,
                                                        std::int32_t, std::int32_t) {
  // Zero, negative or oversized counts and non-positive periods are refused before the core or
  // probe is touched.
  if (!ready() || count <= 0 || count > kMaxBurst || periodMicroseconds <= 0) return 0;
  core_.update();
  // The period in microseconds becomes chip ticks.
  core_.probe().beginBurst(count, core_.burstStart(),
                           core_.clock().toTicks(periodMicroseconds * 1e-6));
  core_.burstStarted();
  return 1;
}

std::int16_t SimProbeLibrary::FifoGetMeasurements(MeasurementRecord* first, std::int32_t count) {
  if (!ready() || !core_.probe().hasBurst() || !first || count <= 0) return 0;
  // Asked before the burst is over: wait for its last sample.
  core_.completeBurst();
  const auto& burst = core_.probe().burst();
  // Copies as many samples as the burst holds or the caller asked for, whichever is fewer. Slots
  // past the burst's end are left untouched, and the routine still reports 1.
  const std::size_t n = std::min<std::size_t>(burst.size(), static_cast<std::size_t>(count));
  std::copy_n(burst.begin(), n, first);
  return 1;
}

std::int16_t SimProbeLibrary::FifoTerminate() {
  if (!ready()) return 0;
  core_.probe().endBurst();
  return 1;
}

}  // namespace qv::sim

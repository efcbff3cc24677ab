// fifo.ethernet and fifo.parallel: the probe library of the simulated machine,
// built twice with QV_FIFO_ETHERNET 1 or 0.

#include "probe/ProbeLibrary.h"
#include "sim/exports/LibraryAbi.h"
#include "sim/exports/LibraryFolder.h"

// Gives the probe of the process's single machine, or null when sim.cfg cannot be used.
extern "C" qv::ProbeLibrary* qvsim_probe(int ethernet, const char* folder);

namespace {

// Called on every export. The folder is that of this shared object, so the probe library reads the
// sim.cfg beside it when it is the first to need the machine. The variant is fixed when the
// library is built.
qv::ProbeLibrary* probe() {
  return qvsim_probe(QV_FIFO_ETHERNET,
                     qv::sim::libraryFolder(reinterpret_cast<const void*>(&FifoInit)).c_str());
}

}  // namespace

// Tells the program that this is the simulated probe, and which variant: 1
// ethernet, 0 parallel (Help > About says so).
QV_EXPORT int quorvane_sim_fifo_ethernet(void) {
  return QV_FIFO_ETHERNET;
}

QV_EXPORT std::int32_t FifoDetect(void) {
  auto* p = probe();
  // Without a machine every export reports 0 (failure, or no probe found) and touches nothing.
  return p ? p->FifoDetect() : 0;
}
QV_EXPORT std::int16_t FifoInit(std::int32_t connection) {
  auto* p = probe();
  return p ? p->FifoInit(connection) : 0;
}
QV_EXPORT std::int16_t FifoInitEx(std::int32_t address) {
  auto* p = probe();
  return p ? p->FifoInitEx(address) : 0;
}
QV_EXPORT std::int16_t FifoSetPower(std::int16_t channel, std::int16_t level) {
  auto* p = probe();
  return p ? p->FifoSetPower(channel, level) : 0;
}
QV_EXPORT std::int16_t FifoSetFrequency(std::int32_t hz) {
  auto* p = probe();
  return p ? p->FifoSetFrequency(hz) : 0;
}
QV_EXPORT std::int16_t FifoSetActiveLensIndex(std::uint8_t lens) {
  auto* p = probe();
  return p ? p->FifoSetActiveLensIndex(lens) : 0;
}
QV_EXPORT std::uint8_t FifoGetLensCount(void) {
  auto* p = probe();
  return p ? p->FifoGetLensCount() : 0;
}
QV_EXPORT std::int16_t FifoGetLens(std::uint8_t lens, qv::LensRecord* record) {
  auto* p = probe();
  // A null record is refused here before the library routine is reached.
  return p && record ? p->FifoGetLens(lens, *record) : 0;
}
QV_EXPORT std::int16_t FifoReadMeasurement(qv::MeasurementRecord* record) {
  auto* p = probe();
  return p && record ? p->FifoReadMeasurement(*record) : 0;
}
QV_EXPORT std::int16_t FifoBeginReadMeasurements(std::int32_t count, std::int32_t a, std::int32_t b,
                                                 std::int32_t period, std::int32_t c,
                                                 std::int32_t d) {
  auto* p = probe();
  return p ? p->FifoBeginReadMeasurements(count, a, b, period, c, d) : 0;
}
QV_EXPORT std::int16_t FifoGetMeasurements(qv::MeasurementRecord* first, std::int32_t count) {
  auto* p = probe();
  // A null destination or a zero count is refused inside the library routine instead.
  return p ? p->FifoGetMeasurements(first, count) : 0;
}
QV_EXPORT std::int16_t FifoTerminate(void) {
  auto* p = probe();
  // Ends the burst in the probe, so FifoGetMeasurements then fails until the next one begins.
  return p ? p->FifoTerminate() : 0;
}

/*
 * Opens the probe library from the application folder when constructed, looks each of its twelve
 * routines up by name into a table of function pointers, and counts the object as ready only when
 * the library opened and every lookup succeeded. Each Fifo method then calls through that table
 * when ready and otherwise returns 0 without calling anything, so records passed in stay as they
 * were. The two simulation queries look for one optional export: its presence marks a simulated
 * library, and its result picks the variant.
 */
#include "probe/LoadedProbeLibrary.h"

#include "platform/SharedLibrary.h"

namespace qv {

// Each pointer's type must match the exported routine's signature exactly, since calls go through
// it without any check; records cross by pointer in the layout ProbeRecords.h asserts.
struct LoadedProbeLibrary::Routines {
  std::int32_t (*detect)();
  std::int16_t (*init)(std::int32_t);
  std::int16_t (*initEx)(std::int32_t);
  std::int16_t (*setPower)(std::int16_t, std::int16_t);
  std::int16_t (*setFrequency)(std::int32_t);
  std::int16_t (*setActiveLens)(std::uint8_t);
  std::uint8_t (*lensCount)();
  std::int16_t (*getLens)(std::uint8_t, LensRecord*);
  std::int16_t (*read)(MeasurementRecord*);
  std::int16_t (*begin)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t);
  std::int16_t (*get)(MeasurementRecord*, std::int32_t);
  std::int16_t (*terminate)();
};

// make_unique value-initialises Routines, so every pointer starts null, and fn_ exists even when
// loading fails; ready_ alone decides whether the pointers are used.
LoadedProbeLibrary::LoadedProbeLibrary(const std::filesystem::path& appFolder)
    : fn_(std::make_unique<Routines>()) {
  // On failure the reason is left in loadError_ and the early return keeps ready_ false.
  library_ = SharedLibrary::open(appFolder / kFileName, loadError_);
  if (!library_) return;
  const SharedLibrary& l = *library_;
  Routines& r = *fn_;
  std::string& e = loadError_;
  // Using &= instead of && keeps looking up every remaining name after one is missing, so each
  // lookup gets to write into loadError_; ready_ ends true only when all twelve were found.
  bool all = l.routine("FifoDetect", r.detect, e);
  all &= l.routine("FifoInit", r.init, e);
  all &= l.routine("FifoInitEx", r.initEx, e);
  all &= l.routine("FifoSetPower", r.setPower, e);
  all &= l.routine("FifoSetFrequency", r.setFrequency, e);
  all &= l.routine("FifoSetActiveLensIndex", r.setActiveLens, e);
  all &= l.routine("FifoGetLensCount", r.lensCount, e);
  all &= l.routine("FifoGetLens", r.getLens, e);
  all &= l.routine("FifoReadMeasurement", r.read, e);
  all &= l.routine("FifoBeginReadMeasurements", r.begin, e);
  all &= l.routine("FifoGetMeasurements", r.get, e);
  all &= l.routine("FifoTerminate", r.terminate, e);
  ready_ = all;
}

LoadedProbeLibrary::~LoadedProbeLibrary() = default;

// ready_ is checked first, so library_ is dereferenced only once it is known to be open; the
// export is looked up by name on every call.
bool LoadedProbeLibrary::simulated() const {
  return ready_ && library_->function<int (*)()>("quorvane_sim_fifo_ethernet") != nullptr;
}

bool LoadedProbeLibrary::simulatedEthernet() const {
  if (!simulated()) return false;
  // simulated() has already proved the export exists, so the call never goes through a null
  // pointer; a non-zero result means the Ethernet variant.
  return library_->function<int (*)()>("quorvane_sim_fifo_ethernet")() != 0;
}

// Every forwarder follows this pattern: 0, the interface's failure value, whenever the library is
// not ready.
std::int32_t LoadedProbeLibrary::FifoDetect() {
  return ready_ ? fn_->detect() : 0;
}
std::int16_t LoadedProbeLibrary::FifoInit(std::int32_t connection) {
  return ready_ ? fn_->init(connection) : 0;
}
std::int16_t LoadedProbeLibrary::FifoInitEx(std::int32_t address) {
  return ready_ ? fn_->initEx(address) : 0;
}
std::int16_t LoadedProbeLibrary::FifoSetPower(std::int16_t channel, std::int16_t level) {
  return ready_ ? fn_->setPower(channel, level) : 0;
}
std::int16_t LoadedProbeLibrary::FifoSetFrequency(std::int32_t hz) {
  return ready_ ? fn_->setFrequency(hz) : 0;
}
std::int16_t LoadedProbeLibrary::FifoSetActiveLensIndex(std::uint8_t lens) {
  return ready_ ? fn_->setActiveLens(lens) : 0;
}
std::uint8_t LoadedProbeLibrary::FifoGetLensCount() {
  return ready_ ? fn_->lensCount() : 0;
}
std::int16_t LoadedProbeLibrary::FifoGetLens(std::uint8_t lens, LensRecord& record) {
  return ready_ ? fn_->getLens(lens, &record) : 0;
}
std::int16_t LoadedProbeLibrary::FifoReadMeasurement(MeasurementRecord& record) {
  return ready_ ? fn_->read(&record) : 0;
}
// The six arguments reach the library in the same order; a, b, c and d pass through unchanged.
std::int16_t LoadedProbeLibrary::FifoBeginReadMeasurements(std::int32_t count, std::int32_t a,
                                                           std::int32_t b,
                                                           std::int32_t periodMicroseconds,
                                                           std::int32_t c, std::int32_t d) {
  return ready_ ? fn_->begin(count, a, b, periodMicroseconds, c, d) : 0;
}
std::int16_t LoadedProbeLibrary::FifoGetMeasurements(MeasurementRecord* first, std::int32_t count) {
  return ready_ ? fn_->get(first, count) : 0;
}
std::int16_t LoadedProbeLibrary::FifoTerminate() {
  return ready_ ? fn_->terminate() : 0;
}

}  // namespace qv

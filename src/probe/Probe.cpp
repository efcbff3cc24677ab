/*
 * Forwards each probe routine to the attached library only while usable(): probeok is set and a
 * library is attached. Otherwise the call returns 0 and leaves any record untouched. The guard is
 * checked on each call, so clearing probeok or swapping the library with setLibrary takes effect
 * at the very next call. The Probe only points at the library; nothing here deletes it.
 */
#include "probe/Probe.h"

namespace qv {

// Detection goes through the guard too, so FifoDetect reports 0 until probeok has been set.
std::int32_t Probe::FifoDetect() {
  return usable() ? library_->FifoDetect() : 0;
}
std::int16_t Probe::FifoInit(std::int32_t connection) {
  return usable() ? library_->FifoInit(connection) : 0;
}
std::int16_t Probe::FifoInitEx(std::int32_t address) {
  return usable() ? library_->FifoInitEx(address) : 0;
}
std::int16_t Probe::FifoSetPower(std::int16_t channel, std::int16_t level) {
  return usable() ? library_->FifoSetPower(channel, level) : 0;
}
std::int16_t Probe::FifoSetFrequency(std::int32_t hz) {
  return usable() ? library_->FifoSetFrequency(hz) : 0;
}
std::int16_t Probe::FifoSetActiveLensIndex(std::uint8_t lens) {
  return usable() ? library_->FifoSetActiveLensIndex(lens) : 0;
}
std::uint8_t Probe::FifoGetLensCount() {
  return usable() ? library_->FifoGetLensCount() : 0;
}
std::int16_t Probe::FifoGetLens(std::uint8_t lens, LensRecord& record) {
  return usable() ? library_->FifoGetLens(lens, record) : 0;
}
std::int16_t Probe::FifoReadMeasurement(MeasurementRecord& record) {
  return usable() ? library_->FifoReadMeasurement(record) : 0;
}
std::int16_t Probe::FifoBeginReadMeasurements(std::int32_t count, std::int32_t a, std::int32_t b,
                                              std::int32_t periodMicroseconds, std::int32_t c,
                                              std::int32_t d) {
  return usable() ? library_->FifoBeginReadMeasurements(count, a, b, periodMicroseconds, c, d) : 0;
}
std::int16_t Probe::FifoGetMeasurements(MeasurementRecord* first, std::int32_t count) {
  // `first` must have room for `count` records; the guard neither checks nor changes the count.
  return usable() ? library_->FifoGetMeasurements(first, count) : 0;
}
// Skipped like the rest while not usable, so nothing terminates a library that probeok never
// enabled.
std::int16_t Probe::FifoTerminate() {
  return usable() ? library_->FifoTerminate() : 0;
}

}  // namespace qv

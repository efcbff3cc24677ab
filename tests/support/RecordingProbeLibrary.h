/*
 * Wraps another probe library and forwards every call with its arguments and result unchanged. The
 * only added behaviour is the lens log, so tests can check which lenses were made active, and in
 * what order, while the wrapped library still does the work.
 */
#pragma once

#include <vector>

#include "probe/ProbeLibrary.h"

namespace qv::test {

// Passes every call to another probe library (the simulated machine's) and
// records the lenses that were made active, in order.
class RecordingProbeLibrary final : public ProbeLibrary {
 public:
  explicit RecordingProbeLibrary(ProbeLibrary& inner) : inner_(inner) {}

  // Filled in call order; repeats are kept, one entry per call.
  std::vector<int> activatedLenses;

  std::int32_t FifoDetect() override { return inner_.FifoDetect(); }
  std::int16_t FifoInit(std::int32_t connection) override { return inner_.FifoInit(connection); }
  std::int16_t FifoInitEx(std::int32_t address) override { return inner_.FifoInitEx(address); }
  std::int16_t FifoSetPower(std::int16_t channel, std::int16_t level) override {
    return inner_.FifoSetPower(channel, level);
  }
  std::int16_t FifoSetFrequency(std::int32_t hz) override { return inner_.FifoSetFrequency(hz); }
  std::int16_t FifoSetActiveLensIndex(std::uint8_t lens) override {
    // Recorded before forwarding, so a call the inner library rejects is still listed.
    activatedLenses.push_back(lens);
    return inner_.FifoSetActiveLensIndex(lens);
  }
  std::uint8_t FifoGetLensCount() override { return inner_.FifoGetLensCount(); }
  std::int16_t FifoGetLens(std::uint8_t lens, LensRecord& record) override {
    return inner_.FifoGetLens(lens, record);
  }
  std::int16_t FifoReadMeasurement(MeasurementRecord& record) override {
    return inner_.FifoReadMeasurement(record);
  }
  std::int16_t FifoBeginReadMeasurements(std::int32_t count, std::int32_t a, std::int32_t b,
                                         std::int32_t period, std::int32_t c,
                                         std::int32_t d) override {
    return inner_.FifoBeginReadMeasurements(count, a, b, period, c, d);
  }
  std::int16_t FifoGetMeasurements(MeasurementRecord* first, std::int32_t count) override {
    return inner_.FifoGetMeasurements(first, count);
  }
  std::int16_t FifoTerminate() override { return inner_.FifoTerminate(); }

 private:
  // Held by reference, so the wrapped library must outlive this object.
  ProbeLibrary& inner_;
};

}  // namespace qv::test

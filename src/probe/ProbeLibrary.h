/*
 * Declares the probe library's routines as an abstract interface, so the loaded library, the Probe
 * guard and test doubles can stand in for one another. A 0 result means failure: both shown
 * implementations return 0 when they cannot reach the library.
 */
#pragma once

#include <cstdint>

#include "probe/ProbeRecords.h"

namespace qv {

// The probe library ("fifo.dll"). Results "ok" are non-zero on success.
class ProbeLibrary {
 public:
  // Virtual so that an implementation can be deleted through a ProbeLibrary pointer.
  virtual ~ProbeLibrary() = default;
  virtual std::int32_t FifoDetect() = 0;
  virtual std::int16_t FifoInit(std::int32_t connection) = 0;
  virtual std::int16_t FifoInitEx(std::int32_t address) = 0;
  virtual std::int16_t FifoSetPower(std::int16_t channel, std::int16_t level) = 0;
  virtual std::int16_t FifoSetFrequency(std::int32_t hz) = 0;
  virtual std::int16_t FifoSetActiveLensIndex(std::uint8_t lens) = 0;
  virtual std::uint8_t FifoGetLensCount() = 0;
  // The library fills `record`; on failure the shown implementations leave it as it was.
  virtual std::int16_t FifoGetLens(std::uint8_t lens, LensRecord& record) = 0;
  virtual std::int16_t FifoReadMeasurement(MeasurementRecord& record) = 0;
  virtual std::int16_t FifoBeginReadMeasurements(std::int32_t count, std::int32_t a,
                                                 std::int32_t b, std::int32_t periodMicroseconds,
                                                 std::int32_t c, std::int32_t d) = 0;
  // The caller provides room for `count` records; LatencyCalibration sizes its vector to the same
  // count before calling.
  virtual std::int16_t FifoGetMeasurements(MeasurementRecord* first, std::int32_t count) = 0;
  virtual std::int16_t FifoTerminate() = 0;
};

}  // namespace qv

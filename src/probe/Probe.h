#pragma once

#include "probe/ProbeLibrary.h"

namespace qv {

// The program's probe: the library behind the `probeok` guard. While
// `probeok` is false (or there is no library) every call is skipped: it
// reports failure (0) and leaves the records untouched.
class Probe final : public ProbeLibrary {
 public:
  explicit Probe(ProbeLibrary* library = nullptr) : library_(library) {}

  bool probeok = false;
  // The active lens's working range, millimetres.
  float lensmin = 0;
  float lensmax = 0;

  ProbeLibrary* library() const { return library_; }
  void setLibrary(ProbeLibrary* library) { library_ = library; }

  std::int32_t FifoDetect() override;
  std::int16_t FifoInit(std::int32_t connection) override;
  std::int16_t FifoInitEx(std::int32_t address) override;
  std::int16_t FifoSetPower(std::int16_t channel, std::int16_t level) override;
  std::int16_t FifoSetFrequency(std::int32_t hz) override;
  std::int16_t FifoSetActiveLensIndex(std::uint8_t lens) override;
  std::uint8_t FifoGetLensCount() override;
  std::int16_t FifoGetLens(std::uint8_t lens, LensRecord& record) override;
  std::int16_t FifoReadMeasurement(MeasurementRecord& record) override;
  std::int16_t FifoBeginReadMeasurements(std::int32_t count, std::int32_t a, std::int32_t b,
                                         std::int32_t periodMicroseconds, std::int32_t c,
                                         std::int32_t d) override;
  std::int16_t FifoGetMeasurements(MeasurementRecord* first, std::int32_t count) override;
  std::int16_t FifoTerminate() override;

 private:
  bool usable() const { return probeok && library_ != nullptr; }
  ProbeLibrary* library_;
};

}  // namespace qv

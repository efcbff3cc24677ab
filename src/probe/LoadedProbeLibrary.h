#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "probe/ProbeLibrary.h"

namespace qv {

class SharedLibrary;

// The probe library loaded from the application folder. Without the library
// or one of its routines every initialisation fails and the other routines
// report failure and leave records untouched.
class LoadedProbeLibrary final : public ProbeLibrary {
 public:
  static constexpr const char* kFileName = "fifo.dll";

  explicit LoadedProbeLibrary(const std::filesystem::path& appFolder);
  ~LoadedProbeLibrary() override;

  bool loaded() const { return ready_; }
  const std::string& loadError() const { return loadError_; }
  // The simulated machine's probe, and its variant; a library for a real
  // probe says neither.
  bool simulated() const;
  bool simulatedEthernet() const;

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
  struct Routines;
  std::unique_ptr<SharedLibrary> library_;
  std::unique_ptr<Routines> fn_;
  std::string loadError_;
  bool ready_ = false;
};

}  // namespace qv

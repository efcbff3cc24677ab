#pragma once

#include "probe/ProbeLibrary.h"

namespace qv::sim {

class MachineCore;

// The probe library of the simulated machine: the ethernet variant answers
// FifoInit(1); the parallel one is found by FifoDetect and answers FifoInit
// and FifoInitEx at its port address. Before a successful initialisation,
// and while the probe does not answer, every routine fails. Each routine
// first lets the machine look for switched faults.
class SimProbeLibrary final : public ProbeLibrary {
 public:
  SimProbeLibrary(MachineCore& core, bool ethernet) : core_(core), ethernet_(ethernet) {}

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
  bool answering();
  bool ready();

  MachineCore& core_;
  bool ethernet_;
  bool initialised_ = false;
};

}  // namespace qv::sim

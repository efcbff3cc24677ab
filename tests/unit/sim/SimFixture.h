#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "Lm628Host.h"
#include "platform/Clock.h"
#include "probe/ProbeLibrary.h"
#include "sim/Machine.h"

namespace qv::test {

// A machine made directly runs in virtual time; without probe noise the
// results are exact.
inline sim::MachineSettings quietSettings() {
  sim::MachineSettings s;
  s.probe.noiseMm = 0;
  return s;
}

inline constexpr double kSample = 2048.0 / 6e6;

// Reads the time the host's polls take: one microsecond each.
inline double samplesSince(sim::Machine& m, double start) {
  return (m.now() - start) / kSample;
}

// A record filled with a pattern no probe writes, to tell which records a
// reading filled.
inline MeasurementRecord blank() {
  MeasurementRecord r;
  std::memset(&r, 0xAB, sizeof r);
  return r;
}

}  // namespace qv::test

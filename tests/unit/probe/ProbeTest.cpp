/*
 * Tests that Probe forwards each of the twelve listed routines to a ProbeLibrary only when probeok
 * is set and a library was given. CountingLibrary counts calls and returns 7, and kRoutines holds
 * one call per routine so a single loop covers them all. With probeok false, each call returns 0
 * and touches neither the library nor the records; with it true, the 7 comes back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "probe/Probe.h"

namespace qv {
namespace {

// Answers every routine with 7 and marks the records it was given.
class CountingLibrary final : public ProbeLibrary {
 public:
  int calls = 0;
  std::int32_t FifoDetect() override { return hit(); }
  std::int16_t FifoInit(std::int32_t) override { return hit(); }
  std::int16_t FifoInitEx(std::int32_t) override { return hit(); }
  std::int16_t FifoSetPower(std::int16_t, std::int16_t) override { return hit(); }
  std::int16_t FifoSetFrequency(std::int32_t) override { return hit(); }
  std::int16_t FifoSetActiveLensIndex(std::uint8_t) override { return hit(); }
  std::uint8_t FifoGetLensCount() override { return static_cast<std::uint8_t>(hit()); }
  // Setting a byte of the record lets the test see whether the call reached the library.
  std::int16_t FifoGetLens(std::uint8_t, LensRecord& r) override {
    r.bytes[0] = 1;
    return hit();
  }
  std::int16_t FifoReadMeasurement(MeasurementRecord& r) override {
    r.status = 1;
    return hit();
  }
  std::int16_t FifoBeginReadMeasurements(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         std::int32_t, std::int32_t) override {
    return hit();
  }
  std::int16_t FifoGetMeasurements(MeasurementRecord* first, std::int32_t) override {
    first->status = 1;
    return hit();
  }
  std::int16_t FifoTerminate() override { return hit(); }

 private:
  // The value is nonzero, so a forwarded call can be told apart from a skipped one, which returns
  // 0.
  std::int16_t hit() {
    ++calls;
    return 7;
  }
};

struct Routine {
  const char* name;
  std::function<int(Probe&, MeasurementRecord&, LensRecord&)> call;
};

// Each entry takes the records by reference, so the test can check afterwards whether a skipped
// call wrote to them.
const Routine kRoutines[] = {
    {"FifoDetect", [](Probe& p, auto&, auto&) { return p.FifoDetect(); }},
    {"FifoInit", [](Probe& p, auto&, auto&) { return p.FifoInit(1); }},
    {"FifoInitEx", [](Probe& p, auto&, auto&) { return p.FifoInitEx(0x378); }},
    {"FifoSetPower", [](Probe& p, auto&, auto&) { return p.FifoSetPower(2, 10); }},
    {"FifoSetFrequency", [](Probe& p, auto&, auto&) { return p.FifoSetFrequency(700); }},
    {"FifoSetActiveLensIndex", [](Probe& p, auto&, auto&) { return p.FifoSetActiveLensIndex(3); }},
    {"FifoGetLensCount", [](Probe& p, auto&, auto&) { return int{p.FifoGetLensCount()}; }},
    {"FifoGetLens", [](Probe& p, auto&, LensRecord& l) { return p.FifoGetLens(3, l); }},
    {"FifoReadMeasurement",
     [](Probe& p, MeasurementRecord& r, auto&) { return p.FifoReadMeasurement(r); }},
    {"FifoBeginReadMeasurements",
     [](Probe& p, auto&, auto&) { return p.FifoBeginReadMeasurements(100, 0, 0, 1429, 0, 0); }},
    {"FifoGetMeasurements",
     [](Probe& p, MeasurementRecord& r, auto&) { return p.FifoGetMeasurements(&r, 1); }},
    {"FifoTerminate", [](Probe& p, auto&, auto&) { return p.FifoTerminate(); }},
};

TEST(Probe, EveryCallIsSkippedWhileProbeokIsFalse) {
  for (const auto& routine : kRoutines) {
    SCOPED_TRACE(routine.name);
    CountingLibrary library;
    Probe probe(&library);
    MeasurementRecord r{};
    LensRecord l{};
    EXPECT_EQ(routine.call(probe, r, l), 0);
    EXPECT_EQ(library.calls, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(l.bytes[0], 0);

    // With probeok set, the same call now reaches the library once and passes its 7 back.
    probe.probeok = true;
    EXPECT_EQ(routine.call(probe, r, l), 7);
    EXPECT_EQ(library.calls, 1);
  }
}

// A Probe built without a library returns 0 even with probeok set, and leaves lensmin and lensmax
// at 0.
TEST(Probe, WithoutALibraryNothingIsCalledEvenWhenProbeokIsSet) {
  Probe probe;
  probe.probeok = true;
  MeasurementRecord r{};
  EXPECT_EQ(probe.FifoReadMeasurement(r), 0);
  EXPECT_EQ(probe.FifoInit(1), 0);
  EXPECT_EQ(probe.lensmin, 0);
  EXPECT_EQ(probe.lensmax, 0);
}

}  // namespace
}  // namespace qv

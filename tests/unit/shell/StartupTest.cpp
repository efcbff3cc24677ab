#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ScriptedOperator.h"
#include "VirtualClock.h"
#include "shell/Startup.h"
#include "shell/StartupProgress.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/EventPump.h"
#include "platform/Priority.h"
#include "probe/Probe.h"
#include "servo/AxisTable.h"
#include "servo/CardLibrary.h"
#include "servo/Servo.h"

namespace qv {
namespace {

// The progress square as the box shows it: 135 twips wide and red at first.
class ProgressRecord final : public StartupProgress {
 public:
  void widen(int twips) override { width += twips; }
  void setWidth(int twips) override { width = twips; }
  void setColour(std::uint32_t bgr) override { colour = bgr; }
  void setLabel(const std::string& text) override { label = text; }
  int width = 135;
  std::uint32_t colour = 0x000000FF;
  std::string label = "Initializing Scanner";
};

// A probe library that answers as told and writes down what it was asked,
// and how the progress square stood at each call.
class ProbeScript final : public ProbeLibrary {
 public:
  explicit ProbeScript(const ProgressRecord& progress) : progress_(progress) {}
  bool answers = true;
  std::int32_t detected = 7;
  std::vector<std::string> calls;
  std::map<std::string, std::pair<int, std::uint32_t>> square;  // width and colour by call

  std::int32_t FifoDetect() override {
    note("detect");
    return detected;
  }
  std::int16_t FifoInit(std::int32_t c) override {
    note("init " + std::to_string(c));
    // Returns answers as 1 or 0, so only the init calls can fail. The cases show that a failed
    // init ends the sequence before any power, frequency or lens call.
    return answers;
  }
  std::int16_t FifoInitEx(std::int32_t a) override {
    note("initex " + std::to_string(a));
    return answers;
  }
  std::int16_t FifoSetPower(std::int16_t c, std::int16_t l) override {
    note("power " + std::to_string(c) + " " + std::to_string(l));
    // Power, frequency and lens calls always succeed, so whether set-up runs depends only on the
    // init result.
    return 1;
  }
  std::int16_t FifoSetFrequency(std::int32_t hz) override {
    note("frequency " + std::to_string(hz));
    return 1;
  }
  std::int16_t FifoSetActiveLensIndex(std::uint8_t l) override {
    note("lens " + std::to_string(l));
    return 1;
  }
  std::uint8_t FifoGetLensCount() override { return 5; }
  // Fills a fixed 35 to 85 offset range whatever lens is asked for. The test expects probe.lensmin
  // and probe.lensmax to hold exactly these values after a successful start and 0 after a failure.
  std::int16_t FifoGetLens(std::uint8_t l, LensRecord& r) override {
    note("getlens " + std::to_string(l));
    r.set(LensRecord::kMinOffset, 35.0f);
    r.set(LensRecord::kMaxOffset, 85.0f);
    return 1;
  }
  std::int16_t FifoReadMeasurement(MeasurementRecord&) override { return 1; }
  std::int16_t FifoBeginReadMeasurements(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         std::int32_t, std::int32_t) override {
    return 1;
  }
  std::int16_t FifoGetMeasurements(MeasurementRecord*, std::int32_t) override { return 1; }
  std::int16_t FifoTerminate() override { return 1; }

 private:
  // Snapshots the square right after logging. Because the map is keyed by the call text, a
  // repeated identical call keeps only its last snapshot.
  void note(const std::string& call) {
    calls.push_back(call);
    square[call] = {progress_.width, progress_.colour};
  }
  const ProgressRecord& progress_;
};

struct ProbeCase {
  const char* name;
  std::int32_t scanport;
  bool answers;
  std::vector<std::string> calls;
  std::string message;  // empty: none
  int width;
  std::uint32_t colour;
};

TEST(Startup, ProbeDetectionAndSetUp) {
  const std::vector<std::string> setUp = {"power 2 10", "power 1 10", "frequency 700", "lens 3",
                                          "getlens 3"};
  // Takes its argument by value and appends the shared set-up calls to it, producing the expected
  // log for each case whose init succeeds.
  auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), setUp.begin(), setUp.end());
    return first;
  };
  // Scanport 0 auto-detects and inits with the detected 7, scanport 1 calls init 1 directly, and
  // 888 calls initex with that address. Failing cases stop after init with the square at 495 twips
  // and colour 0x80FF.
  const ProbeCase cases[] = {
      {"detected", 0, true, with({"detect", "init 7"}), "", 2535, 0x0000C000},
      {"ethernet", 1, true, with({"init 1"}), "", 2535, 0x0000C000},
      {"parallel by hand", 888, true, with({"initex 888"}), "", 2535, 0x0000C000},
      {"nothing detected", 0, false, {"detect", "init 7"},
       "Could not Auto-detect laser controller.  Make sure it is powered and connected.", 495,
       0x000080FF},
      {"nothing at the address", 888, false, {"initex 888"},
       "Could not manually detect laser controller at address 888.  Make sure it is powered and "
       "connected.",
       495, 0x000080FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedOperator op;
    if (!c.message.empty()) op.expect(c.message);
    NoEvents events;
    ProgressRecord progress;
    ProbeScript library(progress);
    library.answers = c.answers;
    Probe probe(&library);
    ScanSettings s;
    s.scanport = c.scanport;
    s.powerLevel = 10.5f;  // halves to even at start-up: 10
    s.lensNumber = 3;
    Startup("/nonexistent", op, events, progress).startProbe(probe, s);
    op.verifyDone();
    EXPECT_EQ(library.calls, c.calls);
    // The square widens and changes colour between the calls.
    const std::pair<int, std::uint32_t> square[] = {
        {255, 0x000000FF}, {495, 0x000080FF},  {495, 0x000080FF},  {855, 0x000080FF},
        {1095, 0x000080FF}, {1335, 0x000080FF}, {1455, 0x00C0FFC0}, {1575, 0x00C0FFC0}};
    // Matched by prefix, and the trailing space in "init " keeps it from matching "initex 888".
    // Each prefix's index selects the expected snapshot from square.
    const char* calls[] = {"detect",     "init ",         "initex ",   "power 2 10",
                           "power 1 10", "frequency 700", "lens 3",    "getlens 3"};
    // Walks only the calls actually made, so the failing cases check just the detection and init
    // snapshots.
    for (const auto& [call, at] : library.square)
      for (size_t k = 0; k < std::size(calls); ++k)
        if (call.rfind(calls[k], 0) == 0) {
          EXPECT_EQ(at, square[k]) << call;
        }
    EXPECT_EQ(probe.probeok, c.answers);
    EXPECT_EQ(progress.width, c.width);
    EXPECT_EQ(progress.colour, c.colour);
    // The label moves on to the CNC step whether or not the probe answered.
    EXPECT_EQ(progress.label, "Initializing CNC");
    EXPECT_EQ(probe.lensmin, c.answers ? 35.0f : 0.0f);
    EXPECT_EQ(probe.lensmax, c.answers ? 85.0f : 0.0f);
  }
}

// Where the probe library says why it cannot serve, the message adds it.
TEST(Startup, TheProbeLibrarysFaultIsAddedToTheNoProbeMessage) {
  // Passed as startProbe's third argument; each expected message is the usual one followed by
  // "\r\n" and this text.
  const std::string fault = "fifo.dll has no routine FifoGetMeasurements";
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "Could not Auto-detect laser controller.  Make sure it is powered and connected.\r\n" +
              fault},
      {888,
       "Could not manually detect laser controller at address 888.  Make sure it is powered and "
       "connected.\r\n" +
           fault},
  };
  for (const auto& [scanport, message] : cases) {
    SCOPED_TRACE(scanport);
    test::ScriptedOperator op;
    op.expect(message);
    NoEvents events;
    ProgressRecord progress;
    ProbeScript library(progress);
    library.answers = false;
    Probe probe(&library);
    ScanSettings s;
    s.scanport = scanport;
    Startup("/nonexistent", op, events, progress).startProbe(probe, s, fault);
    op.verifyDone();
    EXPECT_FALSE(probe.probeok);
  }
}

// A card that cannot be opened.
class MissingCard final : public CardLibrary {
 public:
  // Counts open attempts and returns 1. The test expects this to be taken as a failed open, with
  // geterrstr's text put after "Failed to open PCI PNP: ".
  std::int16_t setupPCISERVO() override {
    ++opens;
    return 1;
  }
  void closePCISERVO() override {}
  // Counts every port access, whether read or write, so the test can assert that a failed or
  // skipped open never touches the card.
  std::int16_t inportpci(std::int16_t) override {
    ++accesses;
    return 0;
  }
  void outportpci(std::int16_t, std::int16_t) override { ++accesses; }
  std::string geterrstr() override { return "no PCI servo card found"; }
  int opens = 0;
  int accesses = 0;
};

class NoPriority final : public Priority {
 public:
  void setRealtime(bool) override {}
};

TEST(Startup, CardThatCannotBeOpenedIsReported) {
  struct Case {
    std::int16_t address;
    const char* message;
    int opens;
  };
  // Address 0 selects the plug-and-play open, attempted once and reported.
  const Case cases[] = {{0, "Failed to open PCI PNP: no PCI servo card found", 1},
                        {0x300, nullptr, 0}};  // a fixed address: no card opened, no message
  for (const auto& c : cases) {
    test::ScriptedOperator op;
    if (c.message) op.expect(c.message);
    NoEvents events;
    test::VirtualClock clock;
    NoPriority priority;
    NoStartupProgress progress;
    MissingCard card;
    AxisTable axes;
    setscale(axes, 0, 20320);
    ControlSettings control;
    control.controllerAddress = c.address;
    Servo servo(card, axes, op, events, clock, priority, c.address, "/nonexistent");
    // startController is expected to return false in both cases, including the fixed address,
    // where no open is tried.
    EXPECT_FALSE(Startup("/nonexistent", op, events, progress).startController(card, servo, control));
    op.verifyDone();
    EXPECT_EQ(card.opens, c.opens);
    EXPECT_EQ(card.accesses, 0);
  }
}

}  // namespace
}  // namespace qv

#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::sim {

// How the machine's time runs: with the wall clock (the desktop program), or
// only when the host touches a port or pauses (tests, the command line).
// Auto: a Machine made directly (tests, tools) runs in virtual time; the
// card and probe libraries run in real time unless the program asks for
// virtual time (quorvane_sim_virtual_time).
enum class TimeMode { Auto, Real, Virtual };

enum class SurfaceKind { Demo, Image, Flat };

// One motor with its encoder, in the axis's own units (inches as the program
// counts them: counts / countsPerInch, so the sign of the scale is included).
// Positions are absolute machine positions, not the chip's counter.
struct AxisSettings {
  double countsPerInch = 0;  // 0: no motor on this chip
  double start = 0;          // where the axis stands at power-up
  double minTravel = 0;      // travel limits: the motor stalls there
  double maxTravel = 0;
  double homeSwitch = 0;       // where the home switch changes
  bool homeOpensBelow = true;  // open (0) below homeSwitch, closed above; else the reverse
};

struct LensSettings {
  int index = 0;
  int focal = 0;
  std::string name;  // short name, at most 31 characters
  float minMm = 0;   // working range of the lens, millimetres
  float maxMm = 0;
};

struct SurfaceSettings {
  SurfaceKind kind = SurfaceKind::Demo;
  std::filesystem::path image;  // PGM or PNG, grey levels; relative to the sim.cfg folder
  // World inches: the rectangle the relief or image covers (lower-left corner and size).
  double x = 0;
  double y = 0;
  double width = 0.3;
  double length = 0.3;
  // Image heights: black = low, white = high (inches). The flat surface lies at low.
  double low = 0;
  double high = 0.1;
};

struct ProbeSettings {
  double standoffMm = 60;  // the reading with Z at 0 over a surface point of height 0
  double noiseMm = 0.002;  // standard deviation of the seeded noise
  unsigned seed = 1;
  // A burst's first sample: taken when it is asked for (the probe's own
  // clock, at any phase of the card's servo samples), or at the card's last
  // servo sample at or before the request (a probe kept in step with the
  // card's sample clock: every stroke then meets its samples alike, whatever
  // the host did before it).
  bool servoClock = false;
  // The noise of a reading: drawn anew for each reading from the seeded
  // sequence, or fixed by the seed and the surface point under the spot (a
  // point reads the same however many readings came before it).
  bool noiseBySpot = false;
  int activeLens = 3;        // until the host chooses one
  int parallelPort = 0x378;  // the address the parallel variant answers at
  std::vector<LensSettings> lenses;
};

// Faults present from the start, and switched while the machine runs
// (Machine::switchFaults).
struct FaultSettings {
  bool powerOff = false;   // the controller answers nothing: its ports read deadPortValue
  int stuckBusyAxis = -1;  // that chip's busy bit never clears
  int obstacleAxis = -1;   // that axis stalls at obstaclePosition (axis inches)
  double obstaclePosition = 0;
  bool emergencyStop = false;  // enable input reads "not enabled", drives do not move
  bool probeSilent = false;    // every probe routine fails
  // The probe delivers that many bursts, then is lost during the next one:
  // its start is taken, its samples never come, and every routine fails
  // from then on. -1: never.
  int probeLostAfter = -1;

  bool operator==(const FaultSettings&) const = default;
};

struct MachineSettings {
  int cardAddress = 0;    // base port B of the card
  double clockMHz = 6.0;  // chip clock; one sample is 2048 clocks
  double busyMicroseconds = 20;
  double resetMicroseconds = 1500;
  double portAccessMicroseconds = 1;  // virtual time taken by each port access
  int resetStatus = 0x84;             // 0x84 or 0xC4
  int deadPortValue = 0xFF;           // what a port without an answering chip reads
  TimeMode time = TimeMode::Auto;
  double startTimeOfDay = -1;  // seconds since midnight at power-up; < 0: the wall clock's
  double servoLagSamples = 2;  // time constant of the motors following the chips
  int indexCounts = 4064;      // encoder counts between index pulses
  std::array<AxisSettings, 4> axes;
  ProbeSettings probe;
  SurfaceSettings surface;
  FaultSettings faults;

  // The defaults: counts per inch 20320, 20320, -20320 and no fourth motor,
  // the demonstration relief at the start position, lenses 1 to 5.
  MachineSettings();

  // Reads a sim.cfg text (key = value lines); missing keys keep their
  // defaults. nullopt with a readable reason when a value cannot be used.
  // Relative image paths are taken from `folder`.
  static std::optional<MachineSettings> fromText(const std::string& text,
                                                 const std::filesystem::path& folder,
                                                 std::string& error);
  // The fault lines of a sim.cfg text alone (the rest of it is not looked
  // at), checked against these settings' axes; missing keys are no fault.
  // nullopt with a readable reason when a value cannot be used.
  std::optional<FaultSettings> faultsFromText(const std::string& text, std::string& error) const;
  // The sim.cfg text of these settings (CR LF lines, with comments).
  std::string toText() const;
};

inline constexpr const char* kSimCfg = "sim.cfg";

}  // namespace qv::sim

#pragma once

#include <filesystem>
#include <string>

namespace qv {

class CardLibrary;
class EventPump;
class Operator;
class Probe;
class Servo;
class StartupProgress;
struct AxisTable;
struct ControlSettings;
struct ScanSettings;

// The start-up sequence without its windows: the configuration, the probe
// with its power, frequency and lens, and the servo card with the controller.
// The messages are the operator's; the progress box is told each step.
class Startup {
 public:
  Startup(std::filesystem::path appFolder, Operator& op, EventPump& events,
          StartupProgress& progress);

  // control.cfg and the scales, then scan.cfg (files recreated when missing).
  // Gives the main window's caption.
  std::string readConfiguration(AxisTable& axes, ControlSettings& control, ScanSettings& settings);

  // Detects and initialises the probe (`probe.probeok` tells the outcome) and
  // sets its power, frequency and lens, taking the lens's range.
  // `libraryFault` says why the probe library cannot serve (its file or a
  // routine missing); it is added to the message when no probe is found.
  void startProbe(Probe& probe, const ScanSettings& settings,
                  const std::string& libraryFault = {});

  // With "Controller Address" 0: opens the card and initialises the
  // controller. True when the card opened (the controller initialisation
  // ran; `servo.state.drivesenabled` tells whether it succeeded).
  bool startController(CardLibrary& card, Servo& servo, const ControlSettings& control);

 private:
  void widen(int twips);

  std::filesystem::path appFolder_;
  Operator& op_;
  EventPump& events_;
  StartupProgress& progress_;
};

}  // namespace qv

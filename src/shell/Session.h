#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "data/HeightGrid.h"
#include "jog/JogContext.h"
#include "jog/ZeroReference.h"
#include "platform/AppFlags.h"
#include "platform/Clock.h"
#include "platform/Priority.h"
#include "preview/ViewState.h"
#include "probe/LoadedProbeLibrary.h"
#include "probe/Probe.h"
#include "scan/NewScanFlags.h"
#include "scan/RasterScan.h"
#include "scan/ScanState.h"
#include "servo/AxisTable.h"
#include "servo/LoadedCardLibrary.h"
#include "servo/Servo.h"
#include "shell/Startup.h"

namespace qv {

class EventPump;
class Operator;
class PreviewCanvas;
class StartupProgress;
class StatusStrip;

// One running program's world: the state of every subsystem, the card and
// probe libraries of the application folder and the servo stack on them.
// The desktop program and `quorvane-cli scan` each build one and add their
// ports and commands. Building it reads the configuration (start-up steps 4
// to 6); the probe and the controller start when asked, so that the windows
// can show their progress in between.
class Session {
 public:
  struct Options {
    // Asks a simulated machine for its virtual time (the command line and the
    // tests); a real card has none and runs on the wall clock.
    bool virtualTime = false;
  };

  Session(std::filesystem::path appFolder, Operator& op, EventPump& events,
          StartupProgress& progress, Options options);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The main window's caption from the configuration ("Quorvane v1.0 ...").
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }

  // Detects and sets up the probe; `probe.probeok` tells the outcome.
  void startProbe();
  // Opens the card and initialises the controller when "Controller Address"
  // is 0. True when the drives are enabled.
  bool startController();
  // Empty, or the sentence a program shows once at start-up (status line or
  // standard error) when the machine runs in real time and the process may
  // not raise its priority for the scan's strokes and homing.
  std::string priorityNote() const;
  // Whether the servo card was opened (only then is it closed, or written to,
  // at the end).
  bool cardOpen() const { return cardOpen_; }
  // Drives off, then every output, and the card closed; nothing for a card
  // that never opened. Safe to call twice.
  void shutdown();

  // Everything a scan needs, with the window's status strip and preview.
  ScanContext scanContext(StatusStrip& status, PreviewCanvas& canvas);
  // Everything the jog dialog moves, reads and leaves behind.
  JogContext jogContext();

  const std::filesystem::path appFolder;
  Operator& op;
  EventPump& events;

  AppFlags flags;
  NewScanFlags newscan;
  AxisTable axes;
  ControlSettings control;
  ScanSettings settings;
  ScanState scanState;
  HeightGrid grid;
  ViewState view;
  ZeroReference zero;
  // The current scan data file (New Scan chooses it, Open Scan sets it,
  // Re-Scan writes it); empty until then.
  std::string dataFileName;

 private:
  Startup startup_;
  std::string caption_;

 public:
  LoadedCardLibrary card;

 private:
  bool virtualTime_;
  std::unique_ptr<Clock> machineClock_;
  SystemClock systemClock_;
  std::unique_ptr<Priority> priority_;

 public:
  Clock& clock;
  Priority& priority;
  LoadedProbeLibrary probeLibrary;
  Probe probe;
  Servo servo;

 private:
  bool cardOpen_ = false;
};

}  // namespace qv

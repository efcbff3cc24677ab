#pragma once

#include <filesystem>

namespace qv {

class Clock;
class EventPump;
class Operator;
class Probe;
class Servo;
struct AxisTable;
struct ControlSettings;
struct NewScanFlags;
struct ScanSettings;
struct ZeroReference;

// Everything the jog dialog moves, reads and leaves behind.
struct JogContext {
  Servo& servo;
  AxisTable& axes;
  Probe& probe;
  ZeroReference& zero;
  NewScanFlags& newscan;
  const ControlSettings& control;
  // The start-up's settings; the dialog reads scan.cfg afresh each time it
  // opens and works with its own copy.
  const ScanSettings& settings;
  Operator& op;
  EventPump& events;
  Clock& clock;
  // Where scan.cfg is read and jog.pos written.
  std::filesystem::path appFolder;
};

}  // namespace qv

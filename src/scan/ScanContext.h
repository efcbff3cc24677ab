/*
 * Bundles references to the settings, flags, state, grid, machine, probe, view and operator-facing
 * objects a scan uses, so RasterScan takes one argument. The struct holds only references, so
 * every referenced object must outlive it.
 */
#pragma once

namespace qv {

class Clock;
class EventPump;
class Operator;
class PreviewCanvas;
class Priority;
class Probe;
class Servo;
class StatusStrip;
struct AppFlags;
struct AxisTable;
struct HeightGrid;
struct ScanOptions;
struct ScanSettings;
struct ScanState;
struct ViewState;
struct ZeroReference;

// Everything a scan reads, moves, measures, stores and shows.
struct ScanContext {
  const ScanSettings& settings;
  AppFlags& flags;
  ScanState& state;
  HeightGrid& grid;
  const ZeroReference& zero;
  const AxisTable& axes;
  Servo& servo;
  Probe& probe;
  ViewState& view;
  PreviewCanvas& canvas;
  StatusStrip& status;
  Operator& op;
  EventPump& events;
  Priority& priority;
  Clock& clock;
  const ScanOptions& options;
};

}  // namespace qv

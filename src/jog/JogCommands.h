#pragma once

#include <array>

#include "jog/JogView.h"

namespace qv {

class CoordinateEntry;
class JogMoves;
class JogPanel;
class JogReadouts;
struct JogContext;
struct ScanSettings;

// The Home, Zero and Goto buttons and their popup menus: homing one axis or
// all (Z, then X, then Y), zeroing (Z takes the probe readout as the
// reference of every scan height), going to the work origin or to typed
// coordinates. A command runs to its end inside its menu, with every button
// but the stop button disabled.
class JogCommands {
 public:
  static constexpr const char* kNoReference =
      "The probe shows no valid reading: the Z reference was not taken.";

  JogCommands(const JogContext& context, JogPanel& panel, JogMoves& moves,
              const JogReadouts& readouts, CoordinateEntry& entry);

  // The homing speed, acceleration and back-offs of scan.cfg.
  void load(const ScanSettings& settings);
  // A click on Home, Zero or Goto (also the keys "H", "Z", "G"); Goto during
  // coordinate entry is GO.
  void click(int index);

 private:
  void run(JogMenuItem item);
  void home(int n);
  void homeall();
  void zero(JogMenuItem item);
  void gotozero();

  const JogContext& c_;
  JogPanel& panel_;
  JogMoves& moves_;
  const JogReadouts& readouts_;
  CoordinateEntry& entry_;
  float homespeed_ = 0;
  float homeaccel_ = 0;
  std::array<double, 3> homebackoff_{};
};

}  // namespace qv

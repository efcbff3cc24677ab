#pragma once

#include "config/ScanSettings.h"
#include "jog/CoordinateEntry.h"
#include "jog/JogCommands.h"
#include "jog/JogContext.h"
#include "jog/JogKeys.h"
#include "jog/JogMoves.h"
#include "jog/JogPanel.h"
#include "jog/JogPower.h"
#include "jog/JogRates.h"
#include "jog/JogReadouts.h"
#include "jog/JogView.h"

namespace qv {

// The jog dialog's rules, put together: its life (loading, becoming active,
// losing the focus, unloading) and its exits (OK, Cancel, abortall), over the
// parts that do the work, which the form reaches directly: the jog moves, the
// speed and step size, the keys and modes, the Home, Zero and Goto commands
// with coordinate entry, the readouts and the laser power.
class JogController {
 public:
  static constexpr const char* kCaption =
      "Position to the lower left corner for the scan (minimum X and Y position)";

  JogController(const JogContext& context, JogView& view);
  ~JogController();
  JogController(const JogController&) = delete;
  JogController& operator=(const JogController&) = delete;

  // Loading reads scan.cfg afresh; speed and step size start from it again.
  void load();
  void activate();
  void deactivate();
  void unload();

  // OK (`exitjog_click`, also F10; during coordinate entry it cancels the
  // entry), Cancel (`Command5`).
  void exitjog();
  void cancel();
  // The servo layer's abortall: the dialog closes without writing jog.pos.
  void abortClose();
  // The dialog was closed by abortall after a controller fault.
  bool closedByAbort() const { return closedByAbort_; }

  JogPanel& panel() { return panel_; }
  JogRates& rates() { return rates_; }
  JogMoves& moves() { return moves_; }
  JogKeys& keys() { return keys_; }
  JogCommands& commands() { return commands_; }
  JogReadouts& readouts() { return readouts_; }
  JogPower& power() { return power_; }

 private:
  // Writes jog.pos; the operator is told when it cannot be written.
  void writeJogPos();

  JogContext c_;
  ScanSettings settings_;
  JogPanel panel_;
  JogRates rates_;
  JogMoves moves_;
  JogReadouts readouts_;
  JogPower power_;
  CoordinateEntry entry_;
  JogCommands commands_;
  JogKeys keys_;
  bool closedByAbort_ = false;
};

}  // namespace qv

#include "jog/ZeroCommands.h"

#include "jog/ProbeReadout.h"
#include "jog/ZeroReference.h"
#include "servo/Homing.h"
#include "text/NumberText.h"

namespace qv {

ZeroCommands::ZeroCommands(Homing& homing, ZeroReference& zero) : homing_(homing), zero_(zero) {}

// A zero that could not be set (the controller stopped answering, already
// reported) changes nothing else: no Z reference, no recovery file.
void ZeroCommands::zerox() {
  if (homing_.setzero(1)) afterZero();
}

void ZeroCommands::zeroy() {
  if (homing_.setzero(0)) afterZero();
}

void ZeroCommands::zeroz(const ProbeReadout& readout) {
  if (!homing_.setzero(2)) return;
  takeReference(readout);
  afterZero();
}

void ZeroCommands::zeroall(const ProbeReadout& readout) {
  for (int n : {0, 1, 2})
    if (!homing_.setzero(n)) return;
  takeReference(readout);
  afterZero();
}

void ZeroCommands::takeReference(const ProbeReadout& readout) {
  // The readout's text, as shown (inches to 0.001). Without a valid reading
  // the text is a status code or "???", no distance: the reference and the
  // flag stay as they were.
  if (!readout.valid) return;
  zero_.zeroreading = val(readout.text);
  zero_.zaxiszeroed = true;
}

void ZeroCommands::afterZero() {
  if (homing_.allhomed() && homing_.allzeroed()) homing_.writerecovery();
}

}  // namespace qv

#include "jog/ZeroCommands.h"

#include "jog/ProbeReadout.h"
#include "jog/ZeroReference.h"
#include "servo/Homing.h"
#include "text/NumberText.h"

namespace qv {

ZeroCommands::ZeroCommands(Homing& homing, ZeroReference& zero) : homing_(homing), zero_(zero) {}

void ZeroCommands::zerox() {
  homing_.setzero(1);
  afterZero();
}

void ZeroCommands::zeroy() {
  homing_.setzero(0);
  afterZero();
}

void ZeroCommands::zeroz(const ProbeReadout& readout) {
  homing_.setzero(2);
  takeReference(readout);
  afterZero();
}

void ZeroCommands::zeroall(const ProbeReadout& readout) {
  for (int n : {0, 1, 2}) homing_.setzero(n);
  takeReference(readout);
  afterZero();
}

void ZeroCommands::takeReference(const ProbeReadout& readout) {
  // The readout's text, as shown (inches to 0.001). Without a valid reading
  // the text is a status code or "???", no distance: the reference is 0 then,
  // never the code's number taken for inches.
  zero_.zeroreading = readout.valid ? val(readout.text) : 0;
  zero_.zaxiszeroed = true;
}

void ZeroCommands::afterZero() {
  if (homing_.allhomed() && homing_.allzeroed()) homing_.writerecovery();
}

}  // namespace qv

#include "jog/ZeroCommands.h"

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

void ZeroCommands::zeroz(const std::string& readoutText) {
  homing_.setzero(2);
  takeReference(readoutText);
  afterZero();
}

void ZeroCommands::zeroall(const std::string& readoutText) {
  for (int n : {0, 1, 2}) homing_.setzero(n);
  takeReference(readoutText);
  afterZero();
}

void ZeroCommands::takeReference(const std::string& readoutText) {
  zero_.zeroreading = val(readoutText);
  zero_.zaxiszeroed = true;
}

void ZeroCommands::afterZero() {
  if (homing_.allhomed() && homing_.allzeroed()) homing_.writerecovery();
}

}  // namespace qv

/*
 * Keeps the coarse and fine power levels as text for the dialog and steps them from the four
 * Command4 buttons. An accepted change goes to the probe on the pressed button's channel, and both
 * levels are recorded in the scan flags.
 */
#include "jog/JogPower.h"

#include <cmath>
#include <cstdint>

#include "jog/JogContext.h"
#include "jog/JogPanel.h"
#include "probe/Probe.h"
#include "scan/NewScanFlags.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr int kHighestPower = 63;
constexpr std::int16_t kFineChannel = 1;
constexpr std::int16_t kCoarseChannel = 2;
}  // namespace

JogPower::JogPower(const JogContext& context, JogPanel& panel) : c_(context), panel_(panel) {}

void JogPower::load(float powerLevel) {
  const std::string power = shortestNumber(powerLevel);
  const auto dot = power.find('.');
  coarse_ = power.substr(0, dot);
  // With no point, fine is 0: 12 gives coarse 12 and fine 0.
  fine_ = dot == std::string::npos ? "0" : power.substr(dot + 1);
  if (c_.newscan.finepowerlevel != 0) fine_ = std::to_string(c_.newscan.finepowerlevel);
}

void JogPower::button(int index) {
  double coarse = val(coarse_);
  double fine = val(fine_);
  const bool coarseButton = index == 0 || index == 1;
  // Coarse ranges from 1 to 63 and fine from 0 to 63. At a limit the text stays the same, but the
  // probe still receives the unchanged level.
  if (index == 0 && coarse < kHighestPower) coarse_ = shortestNumber(++coarse);
  if (index == 1 && coarse > 1) coarse_ = shortestNumber(--coarse);
  if (index == 2 && fine < kHighestPower) fine_ = shortestNumber(++fine);
  if (index == 3 && fine > 0) fine_ = shortestNumber(--fine);
  panel_.changed();
  const double whole = std::trunc(coarse);
  // Nothing is sent or recorded while the probe is not ok or the coarse level is outside 1 to 63,
  // for example a loaded coarse of 0.
  if (whole < 1 || whole > kHighestPower || !c_.probe.probeok) return;
  if (coarseButton)
    c_.probe.FifoSetPower(kCoarseChannel, static_cast<std::int16_t>(coarse));
  else
    c_.probe.FifoSetPower(kFineChannel, static_cast<std::int16_t>(fine));
  c_.newscan.jogpower = coarse;
  c_.newscan.finepowerlevel = static_cast<int>(fine);
}

}  // namespace qv

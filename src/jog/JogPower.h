#pragma once

#include <string>

namespace qv {

class JogPanel;
struct JogContext;

// The laser power buttons: a coarse level from 1 to 63 (the probe's channel
// 2) and a fine level from 0 to 63 (channel 1). Each accepted change is sent
// to the probe and left for the scan.
class JogPower {
 public:
  JogPower(const JogContext& context, JogPanel& panel);

  // scan.cfg's "Power Level" split at its point, 10.5 giving coarse 10 and
  // fine 5; a fine level chosen earlier in the run wins.
  void load(float powerLevel);
  // `Command4`: 0 coarse "+", 1 coarse "-", 2 fine "+", 3 fine "-".
  void button(int index);

  const std::string& coarseText() const { return coarse_; }
  const std::string& fineText() const { return fine_; }

 private:
  const JogContext& c_;
  JogPanel& panel_;
  std::string coarse_ = "0";
  std::string fine_ = "0";
};

}  // namespace qv

#pragma once

#include <cstdint>
#include <string>

namespace qv {

class Clock;

// The servo card library ("varnekpnp.dll"): the card's 8-bit ports.
class CardLibrary {
 public:
  virtual ~CardLibrary() = default;
  // 0 when the card is open and the port operations work.
  virtual std::int16_t setupPCISERVO() = 0;
  virtual void closePCISERVO() = 0;
  // The byte at the port, 0 to 255.
  virtual std::int16_t inportpci(std::int16_t port) = 0;
  virtual void outportpci(std::int16_t port, std::int16_t value) = 0;
  // A simulated machine in virtual time only, called by a polling wait at the
  // end of each pass: when the pass only read statuses and switches that
  // stayed steady, and took as long as the pass before, the card lets the
  // time of the identical passes that would follow go by at once, up to the
  // first that could read something else and within `maxSeconds`. Returns
  // how many passes went by; a real card lets none.
  virtual std::int64_t skipIdlePasses(double maxSeconds) {
    (void)maxSeconds;
    return 0;
  }
  // The description of the last failure of setupPCISERVO.
  virtual std::string geterrstr() = 0;
};

}  // namespace qv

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
  // The description of the last failure of setupPCISERVO.
  virtual std::string geterrstr() = 0;
};

}  // namespace qv

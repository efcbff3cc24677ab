/*
 * Forwards each card routine to a MachineCore in the same process: setup always reports success,
 * closing and the error text do nothing, and port reads and writes go straight to the core.
 */
#pragma once

#include "servo/CardLibrary.h"
#include "sim/MachineCore.h"

namespace qv::sim {

// The card library of the simulated machine, in the same process.
class SimCardLibrary final : public CardLibrary {
 public:
  explicit SimCardLibrary(MachineCore& core) : core_(core) {}
  std::int16_t setupPCISERVO() override { return 0; }
  void closePCISERVO() override {}
  std::int16_t inportpci(std::int16_t port) override {
    return static_cast<std::int16_t>(core_.in(port));
  }
  void outportpci(std::int16_t port, std::int16_t value) override { core_.out(port, value); }
  // The count the core reports is passed back unchanged.
  std::int64_t skipIdlePasses(double maxSeconds) override {
    return core_.skipIdlePasses(maxSeconds);
  }
  std::string geterrstr() override { return {}; }

 private:
  MachineCore& core_;
};

}  // namespace qv::sim

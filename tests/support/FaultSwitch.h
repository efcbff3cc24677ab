#pragma once

#include <functional>
#include <utility>

#include "sim/Machine.h"

namespace qv::test {

// Switches the machine's faults once, at the first look of its fault watch
// while `when` holds, as an operator editing sim.cfg's fault lines while the
// program runs: the machine's present list with `change` made to it.
inline void switchFaultsWhen(sim::Machine& machine, std::function<bool()> when,
                             std::function<void(sim::FaultSettings&)> change,
                             double everySeconds = 0.005) {
  machine.watchFaults(
      [&machine, when = std::move(when), change = std::move(change),
       done = false]() mutable -> std::optional<sim::FaultSettings> {
        if (done || !when()) return std::nullopt;
        done = true;
        sim::FaultSettings f = machine.faults();
        change(f);
        return f;
      },
      everySeconds);
}

}  // namespace qv::test

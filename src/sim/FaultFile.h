#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "sim/MachineSettings.h"

namespace qv::sim {

// The fault lines of sim.cfg, read again whenever the file has changed (its
// modification time, size or identity), so that a fault can be switched
// while a program runs. A file that cannot be read, or whose fault lines
// cannot be used (half written by an editor), changes nothing until it
// changes again.
class FaultFile {
 public:
  // `settings`: the machine's, whose axes the obstacle position must fit.
  FaultFile(std::filesystem::path file, const MachineSettings& settings);

  // The fault lines when the file changed since the last call (at the first
  // call: always), nothing otherwise.
  std::optional<FaultSettings> changed();

 private:
  struct Stamp {
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };

  std::filesystem::path file_;
  MachineSettings settings_;
  std::optional<Stamp> seen_;
};

}  // namespace qv::sim

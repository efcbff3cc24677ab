#pragma once

#include <string>

#include "TempFolder.h"

namespace qv::test {

// An application folder as a user's looks: the built card and probe
// libraries (the simulated machine, fifo.dll as the ethernet variant), the
// default scan.cfg with the given "scanport" text and control.cfg, and a
// sim.cfg with the given lines (CR LF added).
class MachineFolder : public TempFolder {
 public:
  explicit MachineFolder(std::initializer_list<std::string> simLines = {},
                         const std::string& scanport = "1");
};

}  // namespace qv::test

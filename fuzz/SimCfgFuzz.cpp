// sim.cfg on arbitrary text: a text that is read must make a machine that
// runs a few samples and answers its ports without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/Machine.h"
#include "sim/MachineSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto settings = qv::sim::MachineSettings::fromText(text, "/nonexistent", error);
  // Images are the surface target's; here the file would only be missing.
  if (!settings || settings->surface.kind == qv::sim::SurfaceKind::Image) return 0;
  settings->time = qv::sim::TimeMode::Virtual;
  try {
    qv::sim::Machine machine(*settings);
    for (int n = 0; n < 4; ++n) {
      machine.in(settings->cardAddress + 2 * n);
      machine.axisCounts(n);
    }
    machine.pause(0.002);  // a few servo samples
    machine.position();
  } catch (const std::exception&) {
  }
  return 0;
}

// The one simulated machine of a process, shared by the card library and the
// probe library: both link with this shared object, so a program that loads
// varnekpnp.dll and fifo.dll drives a single machine. The machine reads
// sim.cfg from the folder of the library that needs it first, and its fault
// lines again whenever the file changes while the program runs.

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "config/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "sim/FaultFile.h"
#include "sim/Machine.h"
#include "sim/exports/LibraryAbi.h"

namespace {

// How often, in machine time, sim.cfg is looked at for switched faults: a
// look costs one stat of the file (a read only when it changed).
constexpr double kFaultLookSeconds = 0.05;

struct Process {
  std::unique_ptr<qv::sim::Machine> machine;
  std::string error;
  bool wantVirtual = false;
};

Process& process() {
  static Process p;
  return p;
}

// The machine of the open card: the port routines' fast path.
qv::sim::Machine* openCard = nullptr;
// Port writes while no card is open: a real card would have received them
// whether or not it was set up, so the tests count them.
long long strayWrites = 0;

qv::sim::Machine* obtain(const char* folder) {
  Process& p = process();
  if (p.machine) return p.machine.get();
  namespace fs = std::filesystem;
  const fs::path dir = folder ? fs::path(folder) : fs::path(".");
  fs::path file = qv::findFileAnyCase(dir, qv::sim::kSimCfg);
  std::string text;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    file = dir / qv::sim::kSimCfg;
    // First run in this folder: write the defaults for the user to edit. A
    // folder that cannot be written still gets a machine with the defaults.
    text = qv::sim::MachineSettings().toText();
    std::string ignored;
    qv::replaceFile(file, text, ignored);
  } else if (std::string why; qv::readSettingsText(file, text, why) == qv::FileRead::Refused) {
    p.error = "sim.cfg " + why;
    return nullptr;
  }
  const auto settings = qv::sim::MachineSettings::fromText(text, dir, p.error);
  if (!settings) return nullptr;
  try {
    p.machine = std::make_unique<qv::sim::Machine>(*settings);
  } catch (const std::exception& e) {
    p.error = std::string("sim.cfg: ") + e.what();
    return nullptr;
  }
  p.error.clear();
  p.machine->watchFaults(
      [faults = std::make_shared<qv::sim::FaultFile>(file, *settings)] { return faults->changed(); },
      kFaultLookSeconds);
  // Real time for the desktop program unless the host asked for virtual time.
  if (settings->time == qv::sim::TimeMode::Auto) p.machine->setVirtualTime(p.wantVirtual);
  return p.machine.get();
}

}  // namespace

QV_EXPORT short qvsim_setup(const char* folder) {
  openCard = obtain(folder);
  return openCard ? 0 : 1;
}

QV_EXPORT void qvsim_close(void) {
  openCard = nullptr;
}

QV_EXPORT short qvsim_in(short port) {
  if (!openCard) return 0xFF;
  return static_cast<short>(openCard->in(port));
}

QV_EXPORT long long qvsim_skip_idle_passes(double maxSeconds) {
  return openCard ? openCard->skipIdlePasses(maxSeconds) : 0;
}

QV_EXPORT void qvsim_out(short port, short value) {
  if (openCard)
    openCard->out(port, value);
  else
    ++strayWrites;
}

QV_EXPORT long long qvsim_stray_writes(void) {
  return strayWrites;
}

QV_EXPORT void qvsim_error(char* buffer) {
  if (!buffer) return;
  const std::string& e = process().error;
  const std::size_t n = std::min<std::size_t>(e.size(), 255);
  std::memcpy(buffer, e.data(), n);
  buffer[n] = '\0';
}

// Without a machine (sim.cfg broken) the time is the wall clock's, so that
// the program's timeouts still run out.
QV_EXPORT double qvsim_now(void) {
  Process& p = process();
  return p.machine ? p.machine->now() : qv::SystemClock().monotonicSeconds();
}

QV_EXPORT void qvsim_pause(double seconds) {
  Process& p = process();
  if (p.machine)
    p.machine->pause(seconds);
  else
    qv::SystemClock().pause(seconds);
}

QV_EXPORT void qvsim_virtual_time(void) {
  Process& p = process();
  p.wantVirtual = true;
  if (p.machine && p.machine->settings().time == qv::sim::TimeMode::Auto)
    p.machine->setVirtualTime(true);
}

QV_EXPORT qv::ProbeLibrary* qvsim_probe(int ethernet, const char* folder) {
  qv::sim::Machine* m = obtain(folder);
  return m ? &m->probe(ethernet != 0) : nullptr;
}

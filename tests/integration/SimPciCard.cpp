// The tests' build of the real card library: card.cfg and the PCI tree are
// read by the real code, the ports it opens are the simulated machine's chips
// (found beside the library as the simulated card library finds them). It
// also gives the program the machine's clock, so that a scan runs in virtual
// time. QUORVANE_TEST_PORT_FAULT="<kind> <seconds>" makes the ports fail from
// that machine time on: "vanish" (every access, ENODEV), "short" (reads
// return no byte), "eperm" (writes are refused).

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pci/exports/LibraryCard.h"
#include "sim/exports/LibraryAbi.h"

extern "C" {
short qvsim_setup(const char* folder);
short qvsim_in(short port);
void qvsim_out(short port, short value);
void qvsim_error(char* buffer);
double qvsim_now(void);
void qvsim_pause(double seconds);
void qvsim_virtual_time(void);
long long qvsim_skip_idle_passes(double maxSeconds);
}

namespace qv::pci {
namespace {

class SimChipPorts final : public PortAccess {
 public:
  SimChipPorts() {
    std::istringstream fault(std::getenv("QUORVANE_TEST_PORT_FAULT") ? std::getenv("QUORVANE_TEST_PORT_FAULT") : "");
    fault >> kind_ >> from_;
  }
  int read(std::uint32_t offset, std::uint8_t& value) override {
    value = static_cast<std::uint8_t>(qvsim_in(static_cast<short>(offset)));
    if (failing("vanish")) return ENODEV;
    return failing("short") ? EIO : 0;
  }
  int write(std::uint32_t offset, std::uint8_t value) override {
    if (failing("vanish")) return ENODEV;
    if (failing("eperm")) return EPERM;
    qvsim_out(static_cast<short>(offset), value);
    return 0;
  }
  void skipped() override { qvsim_in(0); }
  std::string name() const override { return "simulated chips"; }

 private:
  bool failing(const std::string& kind) const { return kind_ == kind && qvsim_now() >= from_; }
  std::string kind_;
  double from_ = 0;
};

}  // namespace

PciCard& libraryCard() {
  static PciCard card([](const CardSelection&, const OpenContext& context, std::string& error)
                          -> std::unique_ptr<PortAccess> {
    if (qvsim_setup(context.folder.c_str()) != 0) {
      char buffer[256] = {};
      qvsim_error(buffer);
      error = buffer;
      return nullptr;
    }
    return std::make_unique<SimChipPorts>();
  });
  return card;
}

}  // namespace qv::pci

QV_EXPORT double quorvane_sim_now(void) {
  return qvsim_now();
}
QV_EXPORT void quorvane_sim_pause(double seconds) {
  qvsim_pause(seconds);
}
QV_EXPORT void quorvane_sim_virtual_time(void) {
  qvsim_virtual_time();
}
// The machine lets identical polling passes go by only while the card's
// reads reach it.
QV_EXPORT long long quorvane_sim_skip_idle_passes(double maxSeconds) {
  return qv::pci::libraryCard().lost() ? 0 : qvsim_skip_idle_passes(maxSeconds);
}

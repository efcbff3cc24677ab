/*
 * Opens the card library from the application folder and binds its five routines. ready_ is set
 * only when all of them bind, and until then each call returns a fixed result: setup gives 1, port
 * reads give 0xFF, and writes are dropped. The simulation hooks are looked up by name, and a
 * library without them is treated as a real card.
 */
#include "servo/LoadedCardLibrary.h"

#include "platform/SharedLibrary.h"
#include "servo/MachineClock.h"

namespace qv {

LoadedCardLibrary::LoadedCardLibrary(const std::filesystem::path& appFolder) {
  library_ = SharedLibrary::open(appFolder / kFileName, loadError_);
  if (!library_) return;
  const SharedLibrary& l = *library_;
  // `&=` does not short-circuit, so each lookup runs even after an earlier one failed.
  bool all = l.routine("setupPCISERVO", setup_, loadError_);
  all &= l.routine("closePCISERVO", close_, loadError_);
  all &= l.routine("inportpci", in_, loadError_);
  all &= l.routine("outportpci", out_, loadError_);
  all &= l.routine("geterrstr", err_, loadError_);
  ready_ = all;
  // Only the simulated machine has it.
  skip_ = l.function<SkipFn>("quorvane_sim_skip_idle_passes");
}

LoadedCardLibrary::~LoadedCardLibrary() = default;

std::int16_t LoadedCardLibrary::setupPCISERVO() {
  return ready_ ? setup_() : 1;
}

void LoadedCardLibrary::closePCISERVO() {
  if (ready_) close_();
}

std::int16_t LoadedCardLibrary::inportpci(std::int16_t port) {
  // With no library, every port reads 0xFF. Status then shows the busy bit, and the inputs show
  // bit 0 set (controller not enabled).
  return ready_ ? in_(port) : 0xFF;
}

void LoadedCardLibrary::outportpci(std::int16_t port, std::int16_t value) {
  if (ready_) out_(port, value);
}

std::int64_t LoadedCardLibrary::skipIdlePasses(double maxSeconds) {
  // A library without the hook skips nothing.
  return ready_ && skip_ ? skip_(maxSeconds) : 0;
}

std::string LoadedCardLibrary::geterrstr() {
  if (!ready_) return loadError_;
  // Room beyond the 256 characters the routine may fill, and a sure end.
  char buffer[260] = {};
  err_(buffer);
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

bool LoadedCardLibrary::simulated() const {
  // This needs only the clock routine, while machineClock also needs the pause routine.
  return ready_ && library_->function<MachineClock::NowFn>("quorvane_sim_now") != nullptr;
}

std::unique_ptr<Clock> LoadedCardLibrary::machineClock() const {
  if (!ready_) return nullptr;
  auto now = library_->function<MachineClock::NowFn>("quorvane_sim_now");
  auto pause = library_->function<MachineClock::PauseFn>("quorvane_sim_pause");
  if (!now || !pause) return nullptr;
  return std::make_unique<MachineClock>(now, pause);
}

bool LoadedCardLibrary::requestVirtualTime() const {
  if (!ready_) return false;
  auto request = library_->function<void (*)()>("quorvane_sim_virtual_time");
  if (!request) return false;
  request();
  return true;
}

}  // namespace qv

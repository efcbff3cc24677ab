#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "servo/CardLibrary.h"

namespace qv {

class Clock;
class SharedLibrary;

// The card library loaded from the application folder. A missing library or
// routine is no crash: setupPCISERVO then fails and geterrstr says why.
class LoadedCardLibrary final : public CardLibrary {
 public:
  static constexpr const char* kFileName = "varnekpnp.dll";

  explicit LoadedCardLibrary(const std::filesystem::path& appFolder);
  ~LoadedCardLibrary() override;

  std::int16_t setupPCISERVO() override;
  void closePCISERVO() override;
  std::int16_t inportpci(std::int16_t port) override;
  void outportpci(std::int16_t port, std::int16_t value) override;
  std::int64_t skipIdlePasses(double maxSeconds) override;
  std::string geterrstr() override;

  bool loaded() const { return ready_; }
  // The simulated machine's card library (it keeps the machine's clock); a
  // library for a real card has no such clock.
  bool simulated() const;
  // The machine's own clock when the library has one (the simulated machine:
  // quorvane_sim_now / quorvane_sim_pause), else nullptr as for a real card.
  std::unique_ptr<Clock> machineClock() const;
  // Asks a simulated machine to run in virtual time (before setupPCISERVO);
  // false when the library cannot.
  bool requestVirtualTime() const;

 private:
  using SetupFn = short (*)();
  using CloseFn = void (*)();
  using InFn = short (*)(short);
  using OutFn = void (*)(short, short);
  using ErrFn = void (*)(char*);
  using SkipFn = long long (*)(double);

  std::unique_ptr<SharedLibrary> library_;
  std::string loadError_;
  bool ready_ = false;
  SetupFn setup_ = nullptr;
  CloseFn close_ = nullptr;
  InFn in_ = nullptr;
  OutFn out_ = nullptr;
  ErrFn err_ = nullptr;
  SkipFn skip_ = nullptr;
};

}  // namespace qv

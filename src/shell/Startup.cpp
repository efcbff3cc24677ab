/*
 * Runs the start-up steps that need no window. readConfiguration reads the control settings first
 * and then the scan settings. startProbe finds the laser controller and sets it up, and
 * startController opens the servo card. Each probe step widens the progress box and then lets
 * pending events run, so the change shows before the next call to the probe, which may take time.
 * If the probe fails, the operator is told and probeok is left false. The label still moves on to
 * the CNC step, so start-up goes on to the card either way.
 */
#include "shell/Startup.h"

#include "shell/StartupProgress.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/EventPump.h"
#include "platform/Operator.h"
#include "probe/Probe.h"
#include "servo/CardLibrary.h"
#include "servo/Servo.h"
#include "text/NumberText.h"

namespace qv {

namespace {

constexpr std::uint32_t kOrange = 0x000080FF;
constexpr std::uint32_t kLightGreen = 0x00C0FFC0;
constexpr std::uint32_t kGreen = 0x0000C000;

}  // namespace

Startup::Startup(std::filesystem::path appFolder, Operator& op, EventPump& events,
                 StartupProgress& progress)
    : appFolder_(std::move(appFolder)), op_(op), events_(events), progress_(progress) {}

std::string Startup::readConfiguration(AxisTable& axes, ControlSettings& control,
                                       ScanSettings& settings) {
  loadcontrolsettings(appFolder_, op_, axes, control);
  return loadscansettings(appFolder_, op_, settings);
}

void Startup::widen(int twips) {
  progress_.widen(twips);
  // Without this, the progress box would change only after the whole sequence had finished.
  events_.runPending();
}

void Startup::startProbe(Probe& probe, const ScanSettings& s, const std::string& libraryFault) {
  // Set to true at the start; only a failed initialisation below clears it again.
  probe.probeok = true;
  widen(120);
  std::int32_t connection = s.scanport;
  // A scan port of 0 means the port is taken from FifoDetect. A port of 1 is passed to FifoInit as
  // it is.
  if (connection == 0) connection = probe.FifoDetect();
  progress_.setColour(kOrange);
  widen(240);

  // A port address given by hand is tried as it is; 0 and 1 go through FifoInit.
  const bool manual = s.scanport != 0 && s.scanport != 1;
  // For example, scanport 0 gives FifoInit(FifoDetect()), scanport 1 gives FifoInit(1), and
  // scanport 768 gives FifoInitEx(768). A zero result from either call counts as failure.
  const bool ok = manual ? probe.FifoInitEx(s.scanport) != 0 : probe.FifoInit(connection) != 0;
  if (!ok) {
    std::string text =
        manual ? "Could not manually detect laser controller at address " +
                     std::to_string(s.scanport) + ".  Make sure it is powered and connected."
               : "Could not Auto-detect laser controller.  Make sure it is powered and connected.";
    // The cause, where the library knows it.
    if (!libraryFault.empty()) text += "\r\n" + libraryFault;
    op_.tell(text);
    probe.probeok = false;
  } else {
    const auto lens = static_cast<std::uint8_t>(s.lensNumber);
    widen(360);
    // Channel 2 gets the settings' power level, rounded and narrowed to 16 bits. Channel 1 is
    // always set to 10.
    probe.FifoSetPower(2, static_cast<std::int16_t>(roundhalfeven(s.powerLevel)));
    widen(240);
    probe.FifoSetPower(1, 10);
    widen(240);
    probe.FifoSetFrequency(700);
    progress_.setColour(kLightGreen);
    widen(120);
    probe.FifoSetActiveLensIndex(lens);
    widen(120);
    LensRecord record{};
    // FifoGetLens fills the record for the lens just made active, and the probe's range is taken
    // from it.
    probe.FifoGetLens(lens, record);
    widen(120);
    probe.lensmax = record.maxDistance();
    widen(120);
    probe.lensmin = record.minDistance();
    widen(120);
    // The final width is set outright, whatever the earlier widenings added up to.
    progress_.setWidth(2535);
    progress_.setColour(kGreen);
    events_.runPending();
  }
  progress_.setLabel("Initializing CNC");
  events_.runPending();
}

bool Startup::startController(CardLibrary& card, Servo& servo, const ControlSettings& control) {
  // With any other address, nothing is opened and false is returned.
  if (control.controllerAddress != 0) return false;
  // A nonzero result means the card did not open. The operator sees the library's error text.
  if (card.setupPCISERVO() != 0) {
    op_.tell("Failed to open PCI PNP: " + card.geterrstr());
    return false;
  }
  // Every present axis gets the full initialisation.
  servo.state.keepposition = false;
  servo.state.readytimeout = false;
  servo.controller.initcontroller();
  return true;
}

}  // namespace qv

/*
 * Holds the Scan Settings dialog's state without any window. load fills the 25 box texts from
 * scan.cfg and from the jog dialog's power choices; activate then builds the lens list from the
 * probe. Edits arrive through setText and chooseLens and refresh the warning line. ok writes the
 * 30 lines of scanCfgText and reloads the settings, and it refuses before activate has run. The
 * probe's active lens is shared state: chooseLens switches it at once, and cancel or closeBox
 * switch it back to the file's lens unless OK has saved the choice.
 */
#include "config/ScanSettingsEditor.h"

#include <algorithm>

#include "config/DefaultFiles.h"
#include "config/ScanSettings.h"
#include "config/SettingsFile.h"
#include "platform/AppFlags.h"
#include "platform/Operator.h"
#include "probe/Probe.h"
#include "scan/NewScanFlags.h"
#include "text/Blanks.h"
#include "text/NumberText.h"

namespace qv {

namespace {

using T = SettingsTab;

// Tab by tab, in the order the boxes stand there.
constexpr std::array<SettingsField, kSettingsBoxCount> kFields{{
    {0, T::ScanArea, "X size", 0, 0, false},
    {1, T::ScanArea, "Y Size", 0, 1, false},
    {2, T::ScanArea, "X Resolution", 0, 3, false},
    {3, T::ScanArea, "Y Resolution", 0, 4, false},
    {kPowerBox, T::Laser, "Power Level", 0, 0, false},
    {5, T::Speeds, "Scan Hz(max)", 0, 0, false},
    {4, T::Speeds, "Scan Speed(max)", 0, 1, false},
    {9, T::Speeds, "Scan Accel", 0, 2, false},
    {16, T::Speeds, "Rapid Speed", 0, 3, false},
    {10, T::Speeds, "Rapid Accel", 0, 4, false},
    {17, T::Speeds, "Jog Speed", 0, 5, false},
    {6, T::Advanced, "M1 Scale", 0, 0, false},
    {7, T::Advanced, "M2 Scale", 0, 1, false},
    {8, T::Advanced, "M3 Scale", 0, 2, false},
    {20, T::Advanced, "M4 Scale", 0, 3, false},
    {21, T::Advanced, "Scan Axis 1", 0, 4, false},
    {22, T::Advanced, "Scan Axis 2", 0, 5, false},
    {11, T::Advanced, "Home Speed", 1, 0, false},
    {15, T::Advanced, "Home Accel", 1, 1, false},
    {12, T::Advanced, "M1 Home Backoff", 1, 2, false},
    {13, T::Advanced, "M2 Home Backoff", 1, 3, false},
    {14, T::Advanced, "M3 Home Backoff", 1, 4, false},
    {19, T::Advanced, "M4 Home Backoff", 1, 5, false},
    // The backlash values are kept, not shown.
    {23, T::Advanced, "M0 Backlash Comp", 0, 6, true},
    {24, T::Advanced, "M1 Backlash Comp", 0, 7, true},
}};

// Searches kFields for the box; indices 0 to 24 each appear once there, so the empty key comes
// back only for an index outside that range.
const char* keyOf(int index) {
  for (const auto& f : kFields)
    if (f.index == index) return f.key;
  return "";
}

constexpr const char* kBothDirectionsKey = "Scan in both directions";

}  // namespace

const std::array<SettingsField, kSettingsBoxCount>& settingsFields() {
  return kFields;
}

ScanSettingsEditor::ScanSettingsEditor(const ScanSettingsContext& context) : c_(context) {}

bool ScanSettingsEditor::scanning() const {
  return c_.flags.scanning;
}

bool ScanSettingsEditor::probeUsable() const {
  return c_.probe.probeok && !scanning();
}

std::string ScanSettingsEditor::path() const {
  return scanCfgPath(c_.appFolder);
}

void ScanSettingsEditor::load() {
  // Set before reading so that chooseLens ignores list selections until activate has rebuilt the
  // list and cleared the flag.
  lensloading_ = true;
  const SettingsFile file(path(), &c_.op);
  // Only the two backlash boxes (23 and 24) are read quietly; a missing key among the others is
  // reported and reads as empty.
  for (int i = 0; i < kSettingsBoxCount; ++i) text_[i] = file.readsetting(keyOf(i), i >= 23);

  std::string& power = text_[kPowerBox];
  // The power box keeps the whole part and fine power keeps the fraction: "12.5" gives "12" and
  // "5", and scanCfgText joins them with "." again; without a dot the fine power is "0".
  const size_t dot = power.find('.');
  if (dot != std::string::npos) {
    finepower_ = power.substr(dot + 1);
    power.erase(dot);
  } else {
    finepower_ = "0";
  }
  const NewScanFlags& jog = c_.newScan;
  if (jog.finepowerlevel != 0) finepower_ = std::to_string(jog.finepowerlevel);

  const std::string both = file.readsetting(kBothDirectionsKey, true);
  // Only an empty value or exactly " False" counts as off, so a value written as "False" without
  // the blank reads as on.
  bothDirections_ = !(both.empty() || both == " False");
  lensText_ = file.readsetting(kLensKey, false);
  if (scanning()) lensData_ = {"", "(N/A during scan)", ""};

  // A positive jog power replaces the file's whole part, and a positive fine power level replaces
  // its fraction.
  if (jog.jogpower > 0) power = shortestNumber(jog.jogpower);
  if (jog.finepowerlevel > 0) finepower_ = std::to_string(jog.finepowerlevel);

  // Not shown, but written back as they were.
  controllerAddress_ = file.readsetting("Controller Address", true);
  const std::string lens = file.readsetting("Lens Number", true);
  // Clamped so the value fits the byte that putLensBack sends to the probe: "300" gives 255, and a
  // missing key gives lens 1.
  loadedLens_ = lens.empty() ? 1 : std::clamp<int>(int16Setting(lens), 0, 255);
  lensChanged_ = false;
  checksettings();
}

void ScanSettingsEditor::activate() {
  c_.op.busyPointer(true);
  lensItems_.clear();
  selected_ = -1;
  if (probeUsable()) {
    const int count = c_.probe.FifoGetLensCount();
    // Lenses 2 up to count inclusive are listed, so a count below 2 leaves the list empty.
    for (int lens = kFirstListedLens; lens <= count; ++lens) {
      // A lens the probe does not describe still takes its place, so that
      // list positions keep standing for lens numbers.
      LensRecord record{};
      c_.probe.FifoGetLens(static_cast<std::uint8_t>(lens), record);
      lensItems_.push_back("F=" + std::to_string(record.focal()) + record.name());
    }
  }
  // Read afresh from the file; only a list item with identical text, "F=" then focal and name,
  // selects a lens below.
  lensText_ = readsetting(path(), kLensKey, false, &c_.op);
  lensloading_ = false;
  const auto match = std::find(lensItems_.begin(), lensItems_.end(), lensText_);
  // lensloading_ is already cleared, so this call takes effect; with a usable probe it also sets
  // lensChanged_, which a later Cancel or close box undoes.
  if (match != lensItems_.end()) chooseLens(static_cast<int>(match - lensItems_.begin()));
  // Overlapping a running scan, the settings can be looked at but not saved.
  okEnabled_ = !scanning();
  c_.op.busyPointer(false);
}

void ScanSettingsEditor::setText(int index, const std::string& text) {
  if (index < 0 || index >= kSettingsBoxCount) return;
  text_[index] = text;
  checksettings();
}

void ScanSettingsEditor::chooseLens(int position) {
  if (lensloading_ || position < 0 || position >= static_cast<int>(lensItems_.size())) return;
  selected_ = position;
  lensText_ = lensItems_[position];
  // Without a usable probe, either no probe or a running scan, the choice is only kept for
  // scanCfgText, and the range lines stay unchanged.
  if (!probeUsable()) return;
  // Position 0 is lens 2, so position 3 selects lens 5.
  const int lens = position + kFirstListedLens;
  LensRecord record{};
  if (!c_.probe.FifoGetLens(static_cast<std::uint8_t>(lens), record)) return;
  lensData_ = {"Lens Number: " + std::to_string(lens),
               "Min Distance: " + shortestNumber(record.minDistance()) + "mm",
               "Max Distance: " + shortestNumber(record.maxDistance()) + "mm"};
  c_.probe.FifoSetActiveLensIndex(static_cast<std::uint8_t>(lens));
  lensChanged_ = true;
}

void ScanSettingsEditor::checksettings() {
  // While a scan runs, the speed and resolution checks are skipped.
  if (scanning()) {
    warning_ = kScanRunningWarning;
    return;
  }
  const double hz = val(text_[5]);
  const double xres = val(text_[2]);
  const double yres = val(text_[3]);
  const double vmax = val(text_[4]);
  // The feed rate at which samples taken at hz per second lie xres apart.
  const double needed = 60 * xres * hz;
  // With X resolution 0.001 and 500 Hz, needed is 60 × 0.001 × 500 = 30; a max speed of 20 gives a
  // rate of about 333, which raises no warning, while 6 gives 100 and the slow-scan warning.
  if (vmax >= needed) {
    warning_.clear();
  } else {
    // The scan would run at vmax and sample this often.
    const double rate = vmax / 60 / xres;
    warning_ = rate < 200 ? kSlowScanWarning : "";
  }
  // Checked last, so this warning replaces any speed warning.
  if (xres < 0.0003 || yres < 0.0003) warning_ = kResolutionWarning;
}

std::string ScanSettingsEditor::scanCfgText() const {
  std::string s;
  auto line = [&s](const std::string& text) { s += text + "\r\n"; };
  for (int i = 0; i < kSettingsBoxCount; ++i) {
    // Trimming the whole part at its end and the fine part on both sides keeps blanks away from
    // the dot: "12 " and " 5" give "12.5".
    const std::string value =
        i == kPowerBox
            ? trimLeadingBlanks(trimTrailingBlanks(text_[i]) + "." + trimBlanks(finepower_))
            : trimBlanks(text_[i]);
    line(std::string(keyOf(i)) + "=" + value);
  }
  line(std::string(kLensKey) + "=" + trimBlanks(lensText_));
  // Nothing chosen: the lens the file named stays the scan's lens.
  line("Lens Number=" +
       std::to_string(selected_ >= 0 ? selected_ + kFirstListedLens : loadedLens_));
  // The dialog does not show the address; a card kept closed stays closed.
  const std::string address = trimBlanks(controllerAddress_);
  line("Controller Address=" + (address.empty() ? std::string("0") : address));
  // Written with " = " so that load later reads the value as " True" or " False".
  line(std::string(kBothDirectionsKey) + " = " + (bothDirections_ ? "True" : "False"));
  line("scanport=" + std::to_string(c_.settings.scanport));
  return s;
}

bool ScanSettingsEditor::ok() {
  // Not before the dialog has filled itself, and never under a running scan.
  if (!okEnabled_) return false;
  // The file is located whatever the case of its name, so an existing file is replaced rather than
  // joined by a second one.
  if (!writeOrReport(c_.op, findFileAnyCase(c_.appFolder, kScanCfg), scanCfgText())) return false;
  // Cleared because the file now names the chosen lens, so a later close box does not switch the
  // probe back.
  lensChanged_ = false;
  // Puts the saved values into c_.settings; the returned caption is handed to the main window.
  const std::string caption = loadscansettings(c_.appFolder, c_.op, c_.settings);
  if (c_.setCaption) c_.setCaption(caption);
  return true;
}

void ScanSettingsEditor::cancel() {
  c_.newScan.newscancancel = true;
  putLensBack();
}

void ScanSettingsEditor::closeBox() {
  putLensBack();
}

void ScanSettingsEditor::putLensBack() {
  // A lens picked only to look at its range must not stay active behind the
  // file's back.
  if (!lensChanged_ || !probeUsable()) return;
  // loadedLens_ was clamped to 0..255 in load, so the cast keeps its value.
  c_.probe.FifoSetActiveLensIndex(static_cast<std::uint8_t>(loadedLens_));
  lensChanged_ = false;
}

}  // namespace qv

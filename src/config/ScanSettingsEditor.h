#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class Operator;
class Probe;
struct AppFlags;
struct ControlSettings;
struct NewScanFlags;
struct ScanSettings;

// Everything the Scan Settings dialog reads and changes.
struct ScanSettingsContext {
  std::filesystem::path appFolder;
  ScanSettings& settings;
  Probe& probe;
  const AppFlags& flags;
  NewScanFlags& newScan;
  Operator& op;
  // The scan options of the Options tab.
  ControlSettings& control;
  // Receives the main window's caption after OK has reloaded the settings
  // (the caption names the scanner kind).
  std::function<void(const std::string&)> setCaption;
  // Runs the probe latency's calibration where the machine stands: the
  // latency (ms) the operator chose to use, or nothing. Without it the
  // Options tab offers no calibration.
  std::function<std::optional<double>()> calibrate;
};

enum class SettingsTab { ScanArea, Laser, Speeds, Advanced };

// One box of the dialog: its index in the `text1` boxes, its tab, and the key
// of scan.cfg that its label shows. `column` and `row` place it on its tab
// (rows count slots, so a gap is a skipped row).
struct SettingsField {
  int index;
  SettingsTab tab;
  const char* key;
  int column;
  int row;
  bool hidden;
};

inline constexpr int kSettingsBoxCount = 25;
inline constexpr int kPowerBox = 18;
inline constexpr const char* kLensKey = "Lens";
// List position k stands for lens k + 2: the probe's lenses 0 and 1 are
// never offered.
inline constexpr int kFirstListedLens = 2;

inline constexpr const char* kSlowScanWarning =
    "The max scanning speed specified is too slow for this scan.  Try increasing the resolution.";
inline constexpr const char* kResolutionWarning =
    "The scanning (X/Y)resolution is too low. It must be increased.";
inline constexpr const char* kScanRunningWarning =
    "A scan is running: the settings can be changed when it has ended.";

// The boxes in the order they stand on their tabs.
const std::array<SettingsField, kSettingsBoxCount>& settingsFields();

// The rules of the Scan Settings dialog, without a window: what each box
// holds, the lens list and the lens choice, the warning line, and the file
// that OK writes. The form shows this state and hands every change back.
class ScanSettingsEditor {
 public:
  explicit ScanSettingsEditor(const ScanSettingsContext& context);

  // Fills the boxes from scan.cfg and from the jog dialog's power choices.
  void load();
  // When the dialog is shown: the lens list from the probe, the file's lens
  // chosen when the list has it, OK enabled (unless a scan runs).
  void activate();

  // An edit of a `text1` box; the warning line follows.
  void setText(int index, const std::string& text);
  void setFinePower(const std::string& text) { finepower_ = text; }
  void setBothDirections(bool on) { bothDirections_ = on; }
  // The operator picks list position k: the lens becomes active at once.
  void chooseLens(int position);

  // Sets the warning line from the resolution and speed boxes.
  void checksettings();

  // OK: writes scan.cfg through a temporary file and reloads the settings.
  // False (with the reason told to the operator, the old file untouched)
  // when the file cannot be replaced; false without writing before
  // `activate` and while a scan runs.
  bool ok();
  // Cancel: New Scan stops; the lens the file names is active again.
  void cancel();
  // The close box: the lens the file names is active again; nothing else.
  void closeBox();

  // The 30 lines that OK writes.
  std::string scanCfgText() const;

  const std::string& text(int index) const { return text_[index]; }
  const std::string& finepower() const { return finepower_; }
  bool bothDirections() const { return bothDirections_; }
  const std::string& lensText() const { return lensText_; }
  const std::vector<std::string>& lensItems() const { return lensItems_; }
  int selectedLens() const { return selected_; }  // list position, -1 for none
  const std::array<std::string, 3>& lensData() const { return lensData_; }
  const std::string& warning() const { return warning_; }
  bool okEnabled() const { return okEnabled_; }

 private:
  bool scanning() const;
  bool probeUsable() const;
  void putLensBack();
  std::string path() const;

  ScanSettingsContext c_;
  std::array<std::string, kSettingsBoxCount> text_;
  std::string finepower_;
  bool bothDirections_ = false;
  std::string lensText_;
  std::vector<std::string> lensItems_;
  int selected_ = -1;
  std::array<std::string, 3> lensData_;
  std::string warning_;
  bool okEnabled_ = false;
  bool lensloading_ = false;
  // What the file held for the two settings the dialog does not show; OK
  // writes them back.
  std::string controllerAddress_;
  int loadedLens_ = 1;
  bool lensChanged_ = false;
};

}  // namespace qv

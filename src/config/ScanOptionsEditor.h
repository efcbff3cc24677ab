#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

class Operator;
struct ControlSettings;

// The rules of the Setup dialog's Options tab, without a window: the scan
// options that control.cfg holds in its quiet lines. OK writes a line only
// for an option the operator changed (every other byte of the file stays),
// so that a file without the lines keeps without them and scans as it
// always has.
class ScanOptionsEditor {
 public:
  ScanOptionsEditor(std::filesystem::path appFolder, ControlSettings& control, Operator& op);

  // The options as control.cfg gives them now.
  void load();

  bool truePositions() const { return truePositions_; }
  bool serpentine() const { return serpentine_; }
  bool resumableNewScan() const { return resumableNewScan_; }
  bool machineEstimate() const { return machineEstimate_; }
  const std::string& latencyText() const { return latencyText_; }
  void setTruePositions(bool on) { truePositions_ = on; }
  void setSerpentine(bool on) { serpentine_ = on; }
  void setResumableNewScan(bool on) { resumableNewScan_ = on; }
  void setMachineEstimate(bool on) { machineEstimate_ = on; }
  void setLatencyText(const std::string& text) { latencyText_ = text; }

  // Whether the latency box holds milliseconds that can be used; otherwise
  // the operator is told and false returned.
  bool check();
  // control.cfg's text `contents` with the changed options' lines.
  std::string controlCfgText(const std::string& contents) const;
  // OK: control.cfg rewritten when an option changed, and the options
  // taken into use. False (told) when the latency box cannot be used or the
  // file cannot be read or replaced (it stays as it was).
  bool ok();
  // Calibrate's "Use it": the latency shown and written at once (the result
  // of a measurement, kept whatever becomes of the dialog).
  bool useLatency(double ms);

 private:
  std::filesystem::path file() const;
  // control.cfg's bytes as they are (none for a missing file), read as every
  // configuration file is: a pipe or a device in its place is never waited
  // on nor read but refused, told as a config problem.
  std::optional<std::string> read();
  bool write(const std::string& text);

  std::filesystem::path appFolder_;
  ControlSettings& control_;
  Operator& op_;
  bool truePositions_ = false, serpentine_ = false, resumableNewScan_ = false, machineEstimate_ = false;
  std::string latencyText_;
  // As the file gave them, to tell a change.
  bool loadedTruePositions_ = false, loadedSerpentine_ = false, loadedResumable_ = false,
       loadedMachineEstimate_ = false;
  double loadedLatency_ = 0;
};

// Told when the latency box holds no usable latency.
inline constexpr const char* kLatencyProblem =
    "The probe latency must be a number of milliseconds from 0 to below 1000.";

}  // namespace qv

/*
 * Edits the scan options held in control.cfg's quiet lines, and load records each option twice: as
 * the editable value and as the loaded one. controlCfgText rewrites only the lines whose value
 * differs from the loaded one. ok checks the latency, reads the file, writes it when the text
 * changed, applies the values to ControlSettings and reloads. useLatency writes a measured latency
 * at once.
 */
#include "config/ScanOptionsEditor.h"


#include "config/ControlSettings.h"
#include "config/DefaultFiles.h"
#include "config/SettingsFile.h"
#include "platform/Operator.h"
#include "platform/RegularFile.h"
#include "text/NumberText.h"

namespace qv {

namespace {

// The texts written for a switch; switchedOn reads "yes" back as on.
const char* switchText(bool on) { return on ? "yes" : "no"; }

}  // namespace

ScanOptionsEditor::ScanOptionsEditor(std::filesystem::path appFolder, ControlSettings& control,
                                     Operator& op)
    : appFolder_(std::move(appFolder)), control_(control), op_(op) {}

std::filesystem::path ScanOptionsEditor::file() const {
  return findFileAnyCase(appFolder_, kControlCfg);
}

void ScanOptionsEditor::load() {
  // One reading of the file for all of the options.
  const SettingsFile control(file().string(), nullptr);
  // Every option is read quietly, and no operator is passed to this reading.
  auto quiet = [&control](const char* key) { return control.readsetting(key, true); };
  truePositions_ = loadedTruePositions_ = switchedOn(quiet(kTruePositionsKey));
  serpentine_ = loadedSerpentine_ = switchedOn(quiet(kSerpentineKey));
  resumableNewScan_ = loadedResumable_ = switchedOn(quiet(kResumableNewScanKey));
  machineEstimate_ = loadedMachineEstimate_ = switchedOn(quiet(kMachineEstimateKey));
  // The lag the start-up takes from the line: 0 for none or one out of range.
  const double latency = val(quiet(kLatencyKey));
  // An out-of-range latency loads as 0, and its text is the shortest form of that number.
  loadedLatency_ = latencyInRange(latency) ? latency : 0;
  latencyText_ = shortestNumber(loadedLatency_);
}

bool ScanOptionsEditor::check() {
  const std::optional<double> ms = completeNumber(latencyText_);
  if (ms && latencyInRange(*ms)) return true;
  op_.message({kLatencyProblem, Buttons::Ok, Icon::Exclamation, 0, {}});
  return false;
}

std::string ScanOptionsEditor::controlCfgText(const std::string& contents) const {
  std::string text = contents;
  auto put = [&text](const char* key, bool now, bool loaded) {
    if (now != loaded) text = replacesetting(text, key, switchText(now));
  };
  put(kTruePositionsKey, truePositions_, loadedTruePositions_);
  put(kSerpentineKey, serpentine_, loadedSerpentine_);
  const std::optional<double> ms = completeNumber(latencyText_);
  // Compared as numbers, so a text whose number equals the loaded latency leaves the line alone;
  // an unusable text writes nothing here.
  if (ms && *ms != loadedLatency_) text = replacesetting(text, kLatencyKey, shortestNumber(*ms));
  put(kResumableNewScanKey, resumableNewScan_, loadedResumable_);
  put(kMachineEstimateKey, machineEstimate_, loadedMachineEstimate_);
  return text;
}

std::optional<std::string> ScanOptionsEditor::read() {
  const std::filesystem::path f = file();
  std::string bytes, why;
  // Only a refused read stops here; every other outcome goes on with the bytes that were read.
  if (readRegularFile(f, kSettingsLineLimit, bytes, why) == FileRead::Refused) {
    reportConfigProblem(&op_, f.string(), why);
    return std::nullopt;
  }
  return bytes;
}

bool ScanOptionsEditor::write(const std::string& text) {
  return writeOrReport(op_, file(), text);
}

bool ScanOptionsEditor::ok() {
  if (!check()) return false;
  const std::optional<std::string> contents = read();
  if (!contents) return false;
  const std::string text = controlCfgText(*contents);
  // An unchanged text skips the write, and a failed write returns before anything is applied in
  // memory.
  if (text != *contents && !write(text)) return false;
  ScanOptions& o = control_.scanOptions;
  o.truePositions = truePositions_;
  o.serpentine = serpentine_;
  o.machineEstimate = machineEstimate_;
  // check passed above, so completeNumber has a value here.
  o.latencyMs = *completeNumber(latencyText_);
  control_.resumableNewScan = resumableNewScan_;
  // Reloading makes the loaded values match what the file now holds, so the next OK compares
  // against them.
  load();
  return true;
}

bool ScanOptionsEditor::useLatency(double ms) {
  const std::string shown = formatNumber(ms, patterns::kFixed3);
  // The kept value is read back from the written text, so memory and file agree.
  const double kept = val(shown);
  const std::optional<std::string> contents = read();
  if (!contents || !write(replacesetting(*contents, kLatencyKey, shown))) return false;
  control_.scanOptions.latencyMs = kept;
  loadedLatency_ = kept;
  latencyText_ = shown;
  return true;
}

}  // namespace qv

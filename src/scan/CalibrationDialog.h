#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/StatusStrip.h"
#include "scan/LatencyCalibration.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

// The probe latency's calibration in a window: what to do first (stand the
// probe over an edge or a slope), Start, a progress bar with Cancel while the
// strokes run, then the result with "Use it". The strokes run inside Start,
// with the window's events let in after each.
class CalibrationDialog final : public QDialog, private StatusStrip {
  Q_OBJECT

 public:
  struct Actions {
    // Runs the calibration, its progress shown on the strip given.
    std::function<CalibrationResult(StatusStrip&)> run;
    // Asks a running calibration to stop after its stroke.
    std::function<void()> stop;
  };
  CalibrationDialog(Actions actions, QWidget* parent = nullptr);

  // The latency (ms) the operator chose with "Use it".
  std::optional<double> chosen() const { return chosen_; }

  // Neither Escape nor the close box ends the dialog while strokes run:
  // they cancel them.
  void reject() override;

 private:
  void showstatus(const std::string&) override {}
  void showprogress(float fraction) override;
  void start();

  Actions actions_;
  bool running_ = false;
  std::optional<CalibrationResult> result_;
  std::optional<double> chosen_;
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* useIt_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qv

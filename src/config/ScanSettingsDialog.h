#pragma once

#include <QDialog>
#include <array>

#include "config/ScanOptionsEditor.h"
#include "config/ScanSettingsEditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qv {

// The Scan Settings dialog ("Setup"): the scan.cfg values on four tabs, the
// probe's lenses, the warning line, and a fifth tab with the scan options
// of control.cfg (ScanOptionsEditor). The rules live in ScanSettingsEditor;
// this form shows its state and hands every change to it. Each opening is a
// new dialog that loads the file afresh; run it with exec().
class ScanSettingsDialog final : public QDialog {
  Q_OBJECT

 public:
  ScanSettingsDialog(const ScanSettingsContext& context, QWidget* parent = nullptr);

  // Runs the warning check on the boxes as they stand.
  void checksettings();

  const ScanSettingsEditor& editor() const { return editor_; }
  const ScanOptionsEditor& options() const { return options_; }

  // The close box: nothing is written, New Scan is not cancelled.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape means Cancel: New Scan stops as well.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildTab(SettingsTab tab);
  void buildLaserControls(QWidget* tab);
  QWidget* buildOptionsTab();
  void onCalibrate();
  void showLensState();
  void showWarning();
  void onOk();
  void onCancel();

  ScanSettingsEditor editor_;
  ScanOptionsEditor options_;
  std::function<std::optional<double>()> calibrate_;
  bool activated_ = false;
  QTabWidget* tabs_ = nullptr;
  std::array<QLineEdit*, kSettingsBoxCount> text1_{};
  QLineEdit* finepower_ = nullptr;
  QComboBox* combo1_ = nullptr;
  std::array<QLabel*, 3> label2_{};
  QCheckBox* check1_ = nullptr;
  QLabel* label3_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QLineEdit* latency_ = nullptr;
};

}  // namespace qv

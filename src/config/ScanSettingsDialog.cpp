/*
 * Builds the modal Setup dialog with OK and Cancel below its tabs. Four tabs are laid out from the
 * settings field table, and an Options tab is backed by ScanOptionsEditor. editor_ holds the rules
 * for the first four tabs, and the constructor fills every box from it before wiring the signals,
 * so later edits flow back while the first filling does not. The first show activates editor_,
 * fills the lens list and decides whether OK is enabled. OK writes only when both editors accept.
 */
#include "config/ScanSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "forms/Twips.h"

namespace qv {

namespace {

// The geometry is given in twips and converted by pxRect.
void place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(pxRect(left, top, width, height));
}

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// One tab's grid: rows of 450 twips; two columns on the Advanced tab.
constexpr int kRowTop = 300;
// Row r's box sits at kRowTop + r * kRowPitch, so row 2 is at 1200 twips with its label 45 lower.
constexpr int kRowPitch = 450;
constexpr int kBoxHeight = 315;

struct ColumnGeometry {
  int labelLeft, labelWidth, boxLeft, boxWidth;
};

// Every tab but Advanced has one column; Advanced puts column 0 on the left and any other column
// on the right.
ColumnGeometry columnGeometry(SettingsTab tab, int column) {
  if (tab != SettingsTab::Advanced) return {240, 1800, 2160, 1335};
  return column == 0 ? ColumnGeometry{120, 1140, 1290, 900} : ColumnGeometry{2340, 1740, 4110, 900};
}

constexpr const char* kTabTitles[] = {"Scan Area", "Laser", "Speeds", "Advanced"};

}  // namespace

ScanSettingsDialog::ScanSettingsDialog(const ScanSettingsContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      editor_(context),
      options_(context.appFolder, context.control, context.op),
      calibrate_(context.calibrate) {
  setObjectName("cfgform2");
  setWindowTitle("Setup");
  setModal(true);
  setFixedSize(px(5745), px(6240));

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("SSTab1");
  place(tabs_, 120, 120, 5505, 4380);
  // Tabs are added in SettingsTab order, so a tab's index equals its enum value, which the Laser
  // selection below relies on.
  for (int t = 0; t < 4; ++t) tabs_->addTab(buildTab(static_cast<SettingsTab>(t)), kTabTitles[t]);
  // Loaded before the Options tab is built, since its boxes take their first states from options_.
  options_.load();
  tabs_->addTab(buildOptionsTab(), "Options");

  label3_ = new QLabel(this);
  label3_->setObjectName("Label3");
  label3_->setWordWrap(true);
  QPalette red = label3_->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  label3_->setPalette(red);
  QFont bold = label3_->font();
  bold.setBold(true);
  label3_->setFont(bold);
  place(label3_, 210, 4620, 5325, 540);

  command2_ = new QPushButton("Cancel", this);
  command2_->setObjectName("Command2");
  place(command2_, 2880, 5640, 1215, 375);
  command1_ = new QPushButton("OK", this);
  command1_->setObjectName("Command1");
  place(command1_, 4290, 5640, 1215, 375);
  // Enter in a box must not write the file: neither button is the default.
  for (QPushButton* b : {command1_, command2_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // Stays off until the first show asks editor_.okEnabled.
  command1_->setEnabled(false);

  editor_.load();
  // Filled before any textChanged handler is connected, so the filling does not call back into
  // editor_.
  for (int i = 0; i < kSettingsBoxCount; ++i) text1_[i]->setText(qs(editor_.text(i)));
  finepower_->setText(qs(editor_.finepower()));
  check1_->setChecked(editor_.bothDirections());
  // A first placeholder; showEvent sets it again once the list is filled.
  combo1_->setPlaceholderText(qs(editor_.lensText()));
  showLensState();
  showWarning();
  tabs_->setCurrentIndex(static_cast<int>(SettingsTab::Laser));

  // Wired after filling: every later change goes to the rules.
  for (int i = 0; i < kSettingsBoxCount; ++i) {
    // Each box's index is captured, so its text goes to the matching setting and the warning is
    // recomputed.
    connect(text1_[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
      editor_.setText(i, t.toStdString());
      showWarning();
    });
  }
  connect(finepower_, &QLineEdit::textChanged, this,
          [this](const QString& t) { editor_.setFinePower(t.toStdString()); });
  connect(check1_, &QCheckBox::toggled, this, [this](bool on) { editor_.setBothDirections(on); });
  // activated fires only on the operator's choice, not on the setCurrentIndex call in showEvent.
  connect(combo1_, &QComboBox::activated, this, [this](int k) {
    editor_.chooseLens(k);
    combo1_->repaint();
    showLensState();
  });
  connect(command1_, &QPushButton::clicked, this, &ScanSettingsDialog::onOk);
  connect(command2_, &QPushButton::clicked, this, &ScanSettingsDialog::onCancel);
}

QWidget* ScanSettingsDialog::buildTab(SettingsTab tab) {
  auto* page = new QWidget;
  for (const SettingsField& f : settingsFields()) {
    // Fields of other tabs are skipped. Each field of this tab, hidden ones too, gets a label and
    // a box registered in text1_ by its index, so it is still filled and edited.
    if (f.tab != tab) continue;
    const ColumnGeometry g = columnGeometry(tab, f.column);
    const int top = kRowTop + f.row * kRowPitch;
    auto* label = new QLabel(f.key, page);
    label->setObjectName(QString("label1_%1").arg(f.index));
    auto* box = new QLineEdit(page);
    box->setObjectName(QString("text1_%1").arg(f.index));
    text1_[f.index] = box;
    // Laser fields take the fixed coarse-power spot instead of a place on the grid.
    if (tab == SettingsTab::Laser) {
      // The coarse part of the power; the fine part stands to its right.
      place(label, 240, 585, 1800, kBoxHeight);
      place(box, 2160, 540, 735, kBoxHeight);
    } else {
      place(label, g.labelLeft, top + 45, g.labelWidth, kBoxHeight);
      place(box, g.boxLeft, top, g.boxWidth, kBoxHeight);
    }
    label->setVisible(!f.hidden);
    box->setVisible(!f.hidden);
  }
  if (tab == SettingsTab::Laser) buildLaserControls(page);
  if (tab == SettingsTab::Advanced) {
    check1_ = new QCheckBox("Scan in both directions", page);
    check1_->setObjectName("Check1");
    place(check1_, 120, kRowTop + 8 * kRowPitch, 3000, kBoxHeight);
    // Built hidden, yet filled and wired like the other boxes.
    check1_->setVisible(false);
  }
  return page;
}

void ScanSettingsDialog::buildLaserControls(QWidget* tab) {
  auto* heading = new QLabel("Coarse              Fine", tab);
  place(heading, 2160, 240, 2400, kBoxHeight);
  finepower_ = new QLineEdit(tab);
  finepower_->setObjectName("finepower");
  place(finepower_, 3000, 540, 735, kBoxHeight);

  auto* lensLabel = new QLabel(kLensKey, tab);
  lensLabel->setObjectName("label1_55");
  place(lensLabel, 240, 1305, 1800, kBoxHeight);
  combo1_ = new QComboBox(tab);
  combo1_->setObjectName("Combo1");
  place(combo1_, 2160, 1260, 2880, 330);
  // The file's lens text stands in the list while no item is chosen; it is
  // a value, not a hint, so it is drawn as one.
  QPalette pal = combo1_->palette();
  pal.setColor(QPalette::PlaceholderText, pal.color(QPalette::Text));
  combo1_->setPalette(pal);

  auto* frame = new QGroupBox("Lens Data", tab);
  frame->setObjectName("Frame1");
  place(frame, 240, 1800, 4800, 1500);
  // The three lens data lines that showLensState fills.
  for (int i = 0; i < 3; ++i) {
    label2_[i] = new QLabel(frame);
    label2_[i]->setObjectName(QString("Label2_%1").arg(i));
    place(label2_[i], 240, 330 + i * 360, 4320, kBoxHeight);
  }
}

QWidget* ScanSettingsDialog::buildOptionsTab() {
  auto* page = new QWidget;
  struct Switch {
    const char* name;
    const char* caption;
    bool on;
    // The options_ setter that the check box calls when it is toggled.
    void (ScanOptionsEditor::*set)(bool);
    int row;
  };
  // Rows 0, 1, 4 and 5; row 2 holds the latency line.
  const Switch switches[] = {
      {"TruePositions", "Place samples where they were taken", options_.truePositions(),
       &ScanOptionsEditor::setTruePositions, 0},
      {"Serpentine", "Scan both ways (serpentine)", options_.serpentine(),
       &ScanOptionsEditor::setSerpentine, 1},
      {"ResumableNewScan", "New Scan offers to make it resumable (home first)",
       options_.resumableNewScan(), &ScanOptionsEditor::setResumableNewScan, 4},
      {"MachineEstimate", "Estimate the scan time from the machine's moves",
       options_.machineEstimate(), &ScanOptionsEditor::setMachineEstimate, 5},
  };
  for (const Switch& sw : switches) {
    auto* box = new QCheckBox(sw.caption, page);
    box->setObjectName(sw.name);
    box->setChecked(sw.on);
    place(box, 240, kRowTop + sw.row * kRowPitch, 5000, kBoxHeight);
    // The setter is captured by value, so each box keeps its own setter after the loop.
    connect(box, &QCheckBox::toggled, this, [this, set = sw.set](bool on) { (options_.*set)(on); });
  }
  auto* label = new QLabel("Probe latency (ms)", page);
  place(label, 240, kRowTop + 2 * kRowPitch + 45, 1800, kBoxHeight);
  latency_ = new QLineEdit(qs(options_.latencyText()), page);
  latency_->setObjectName("Latency");
  place(latency_, 2160, kRowTop + 2 * kRowPitch, 1335, kBoxHeight);
  connect(latency_, &QLineEdit::textChanged, this,
          [this](const QString& t) { options_.setLatencyText(t.toStdString()); });
  auto* calibrate = new QPushButton("Calibrate...", page);
  calibrate->setObjectName("Calibrate");
  calibrate->setAutoDefault(false);
  place(calibrate, 3615, kRowTop + 2 * kRowPitch - 30, 1335, 375);
  // Enabled only when calibrate_ from the context converts to true.
  calibrate->setEnabled(static_cast<bool>(calibrate_));
  connect(calibrate, &QPushButton::clicked, this, &ScanSettingsDialog::onCalibrate);
  return page;
}

void ScanSettingsDialog::onCalibrate() {
  // A measurement is written at once through useLatency; a failed write leaves the box as it was.
  const std::optional<double> ms = calibrate_();
  if (ms && options_.useLatency(*ms)) {
    // Held so that the new text does not go back through setLatencyText.
    const QSignalBlocker quiet(latency_);
    latency_->setText(qs(options_.latencyText()));
  }
}

void ScanSettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent fires on every show, but this setup runs only the first time.
  if (activated_) return;
  activated_ = true;
  editor_.activate();
  {
    // Blocked so that clearing and refilling the list emit no signals.
    const QSignalBlocker quiet(combo1_);
    combo1_->clear();
    for (const std::string& item : editor_.lensItems()) combo1_->addItem(qs(item));
    // With no item chosen the list shows the file's text.
    combo1_->setCurrentIndex(editor_.selectedLens());
    combo1_->setPlaceholderText(qs(editor_.lensText()));
  }
  showLensState();
  // Redrawn after activate, so the lens data, the warning and the OK state reflect it.
  showWarning();
  command1_->setEnabled(editor_.okEnabled());
}

void ScanSettingsDialog::showLensState() {
  for (int i = 0; i < 3; ++i) label2_[i]->setText(qs(editor_.lensData()[i]));
}

void ScanSettingsDialog::showWarning() {
  label3_->setText(qs(editor_.warning()));
}

// editor_ checks the settings again, then the warning label shows the result.
void ScanSettingsDialog::checksettings() {
  editor_.checksettings();
  showWarning();
}

void ScanSettingsDialog::onOk() {
  // Nothing is written while a box cannot be.
  if (!editor_.okEnabled() || !options_.check()) return;
  // options_.ok runs only after editor_.ok succeeds, and the dialog stays open if either fails.
  if (editor_.ok() && options_.ok()) QDialog::accept();
}

void ScanSettingsDialog::onCancel() {
  // reject below also calls editor_.closeBox; the title bar's close button reaches reject alone,
  // without cancel.
  editor_.cancel();
  QDialog::reject();
}

void ScanSettingsDialog::keyPressEvent(QKeyEvent* event) {
  // Plain Escape goes through onCancel so that editor_.cancel runs; QDialog's own Escape handling
  // would only call reject.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    onCancel();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ScanSettingsDialog::reject() {
  // Every way out through reject calls closeBox before the dialog closes.
  editor_.closeBox();
  QDialog::reject();
}

}  // namespace qv

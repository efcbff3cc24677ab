/*
 * Builds the modal calibration window and runs the calibration synchronously inside start. The
 * dialog passes itself as the StatusStrip, so progress arrives through showprogress while run
 * pumps events. While running_ is set, Cancel, Escape and the close box only ask for a stop. After
 * the run the result or refusal is shown, and "Use it" is enabled only for a result without
 * refusal; clicking it copies the latency into chosen_ and accepts.
 */
#include "scan/CalibrationDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/NumberText.h"

namespace qv {

namespace {

QString introText() {
  return QStringLiteral(
             "Stand the probe over an edge or a slope of the work first, with the surface "
             "within the lens range.\n\nThe calibration runs %1 strokes forward and back over "
             "the scan's X Size from where the machine stands, at the scan speed, and returns "
             "there. The latency is the lag that makes both directions agree.")
      .arg(LatencyCalibration::kDefaultPairs);
}

// A refusal is shown word for word; otherwise the residual gets five decimals, so 0.000123 in
// shows as 0.00012.
QString resultText(const CalibrationResult& r) {
  if (r.refusal) return QString::fromStdString(*r.refusal);
  return QStringLiteral("Latency: %1 ms\n\nThe strokes forward and back differ by %2 in (RMS) "
                        "there, over %3 pairs.")
      .arg(QString::fromStdString(formatNumber(r.latencyMs, patterns::kFixed3)))
      .arg(r.residual, 0, 'f', 5)
      .arg(r.pairs);
}

}  // namespace

CalibrationDialog::CalibrationDialog(Actions actions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      actions_(std::move(actions)) {
  setObjectName("CalibrationDialog");
  setWindowTitle("Calibrate Probe Latency");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(introText(), this);
  text_->setObjectName("Text");
  text_->setWordWrap(true);
  text_->setMinimumWidth(380);
  layout->addWidget(text_);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("Progress");
  // The bar counts in thousandths so that showprogress can scale a fraction by 1000.
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  start_ = new QPushButton("Start", this);
  start_->setObjectName("Start");
  useIt_ = new QPushButton("Use it", this);
  useIt_->setObjectName("UseIt");
  useIt_->setEnabled(false);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Cancel");
  // With autoDefault off, Enter does not press whichever button has focus.
  for (QPushButton* b : {start_, useIt_, cancel_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(start_, &QPushButton::clicked, this, &CalibrationDialog::start);
  // result_ is always set here: useIt_ is enabled only after start stores a result without
  // refusal.
  connect(useIt_, &QPushButton::clicked, this, [this] {
    chosen_ = result_->latencyMs;
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &CalibrationDialog::reject);
}

void CalibrationDialog::showprogress(float fraction) {
  // The fraction from progressFraction, in thousandths: 0.25 shows as 250.
  bar_->setValue(static_cast<int>(progressFraction(fraction) * 1000));
}

void CalibrationDialog::start() {
  // Set before the run so that a reject arriving through the events pumped during the strokes
  // stops them instead of closing the dialog.
  running_ = true;
  result_.reset();
  start_->setEnabled(false);
  useIt_->setEnabled(false);
  text_->setText("Calibrating: the machine moves forward and back from where it stands...");
  bar_->setValue(0);
  // Blocks until the strokes end or are stopped; the widget updates below then run on the finished
  // result.
  const CalibrationResult r = actions_.run(*this);
  running_ = false;
  result_ = r;
  text_->setText(resultText(r));
  // The bar is full on success and empty on a refusal, a cancel included.
  bar_->setValue(r.refusal ? 0 : 1000);
  useIt_->setEnabled(!r.refusal);
  start_->setText("Again");
  start_->setEnabled(true);
  cancel_->setText("Close");
}

void CalibrationDialog::reject() {
  // The dialog stays open while stopping, so start can still show the outcome; the next Cancel,
  // labelled Close, closes it.
  if (running_) {
    actions_.stop();
    return;
  }
  QDialog::reject();
}

}  // namespace qv

/*
 * Builds the status strip's widgets in twips and keeps its message and progress current. A status
 * replaces the message and drops any note, and a note is appended after the status. Progress
 * clamps the fraction, widens the bar across the well and sets the percentage. The percentage is
 * repainted at once only when the bar's width changed, and the counter records each such repaint.
 */
#include "app/StatusStripWidget.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>

#include "forms/Twips.h"

namespace qv {

namespace {
// The bar spans at most this width less 15 twips, so f = 0.5 gives px(945).
constexpr double kWellWidth = 1905;  // twips
}  // namespace

StatusStripWidget::StatusStripWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("Picture1");
  setFixedHeight(px(285));
  QFont font = this->font();
  font.setPointSizeF(9.75);
  setFont(font);

  well_ = new QFrame(this);
  well_->setObjectName("Picture3");
  well_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  well_->setGeometry(pxRect(-30, -30, kWellWidth, 435));

  bar_ = new QFrame(well_);
  bar_->setObjectName("Shape1");
  bar_->setAutoFillBackground(true);
  QPalette p = bar_->palette();
  p.setColor(QPalette::Window, bgr(0x00FF8080));
  bar_->setPalette(p);
  bar_->setGeometry(pxRect(0, 0, 15, 285));

  percent_ = new QLabel(well_);
  percent_->setObjectName("Label2");
  percent_->setAlignment(Qt::AlignCenter);
  percent_->setAttribute(Qt::WA_TranslucentBackground);
  // The text colour of the theme: it reads on the well's grey and on the
  // light blue bar alike (white vanished on the grey until the bar came).
  QPalette text = percent_->palette();
  text.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  percent_->setPalette(text);
  QFont bold = percent_->font();
  bold.setPointSizeF(8.25);
  bold.setBold(true);
  percent_->setFont(bold);
  percent_->setGeometry(pxRect(330, 15, 1125, 255));

  message_ = new QLabel(this);
  message_->setObjectName("Label1");
  message_->setAttribute(Qt::WA_TranslucentBackground);
  message_->setGeometry(pxRect(1920, 15, 3795, 285));
}

void StatusStripWidget::showstatus(const std::string& text) {
  text_ = QString::fromStdString(text);
  // A new status clears the note, so a note never outlives the status it followed.
  note_.clear();
  showMessage();
}

void StatusStripWidget::shownote(const std::string& text) {
  note_ = QString::fromStdString(text);
  showMessage();
}

void StatusStripWidget::showMessage() {
  QString shown = text_;
  // Three blanks separate the status and the note; with no status the note stands alone, so "" and
  // "x" give "x".
  if (!note_.isEmpty()) shown += (shown.isEmpty() ? "" : "   ") + note_;
  message_->setText(shown);
  // repaint draws at once instead of waiting for the event loop, so the text shows even while long
  // work holds the loop.
  message_->repaint();
}

void StatusStripWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The message takes the strip's width: a note makes it longer than the
  // label's designed width.
  const QRect designed = pxRect(1920, 15, 3795, 285);
  message_->resize(std::max(designed.width(), width() - designed.x()), designed.height());
}

void StatusStripWidget::showprogress(float fraction) {
  const float f = progressFraction(fraction);
  const int width = px(f * (kWellWidth - 15));
  // Compared before resizing; a call that leaves the width alone still sets the text but skips the
  // immediate repaint and the count.
  const bool changed = width != bar_->width();
  bar_->resize(width, bar_->height());
  percent_->setText(QString::fromStdString(progressPercent(f)));
  if (changed) {
    percent_->repaint();
    ++percentRepaints_;
  }
}

QString StatusStripWidget::percent() const { return percent_->text(); }
int StatusStripWidget::barWidth() const { return bar_->width(); }

}  // namespace qv

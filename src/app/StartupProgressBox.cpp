/*
 * Shows a small fixed-size window with a centred bold label and a coloured bar. The bar's width in
 * twips and its colour are stored in twips_ and colour_. Each setter stores its value and redraws
 * at once, with repaint rather than a queued update.
 */
#include "app/StartupProgressBox.h"

#include <QFrame>
#include <QLabel>

#include "forms/Twips.h"

namespace qv {

StartupProgressBox::StartupProgressBox(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("commondialogform");
  setWindowTitle("Quorvane");
  // 2865 x 1050 twips with its caption and border: the client area is what
  // remains of it.
  setFixedSize(px(2865 - 60), px(1050 - 285));

  label_ = new QLabel("Initializing Scanner", this);
  label_->setObjectName("Label1");
  label_->setAlignment(Qt::AlignCenter);
  QFont font = label_->font();
  font.setPointSizeF(9.75);
  font.setBold(true);
  label_->setFont(font);
  label_->setGeometry(pxRect(120, 120, 2625, 345));

  square_ = new QFrame(this);
  square_->setObjectName("Shape1");
  square_->setAutoFillBackground(true);
  showSquare();
}

void StartupProgressBox::showSquare() {
  QPalette p = square_->palette();
  p.setColor(QPalette::Window, bgr(colour_));
  square_->setPalette(p);
  // The bar sits 120 twips from the left and 600 down, is 135 twips tall and has the stored width.
  square_->setGeometry(pxRect(120, 600, twips_, 135));
  square_->repaint();
}

void StartupProgressBox::widen(int twips) {
  // Adds to the current width, so repeated calls grow the bar in steps. setWidth replaces the
  // width instead.
  twips_ += twips;
  showSquare();
}

void StartupProgressBox::setWidth(int twips) {
  twips_ = twips;
  showSquare();
}

void StartupProgressBox::setColour(std::uint32_t value) {
  colour_ = value;
  showSquare();
}

void StartupProgressBox::setLabel(const std::string& text) {
  label_->setText(QString::fromStdString(text));
  // Painted immediately, like the bar, instead of waiting for the event loop.
  label_->repaint();
}

QString StartupProgressBox::label() const { return label_->text(); }

}  // namespace qv

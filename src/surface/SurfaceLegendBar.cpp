/*
 * Paints the height ramp as an upright bar on the surface view's background, with the legend's
 * highest height above it, the lowest below, and the exaggeration two lines further down.
 * setLegend stores new texts and asks for a repaint.
 */
#include "surface/SurfaceLegendBar.h"

#include <QPainter>

#include "surface/SurfaceColours.h"
#include "surface/SurfaceView.h"

namespace qv {

SurfaceLegendBar::SurfaceLegendBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor::fromRgb(SurfaceView::kBackground));
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  // The width comes from sizeHint and stays fixed, while the bar's height follows the widget.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void SurfaceLegendBar::setLegend(const SurfaceLegend& legend) {
  legend_ = legend;
  update();
}

QSize SurfaceLegendBar::sizeHint() const {
  const QFontMetrics m(font());
  // Wide enough for the widest height label expected, plus margins.
  return {m.horizontalAdvance("-00.0000 in") + 24, 200};
}

void SurfaceLegendBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics m(font());
  const int line = m.height();
  // The bar starts two lines down and leaves room below for the low label and the exaggeration
  // line under it. It is never under 10 px tall.
  const QRect bar(width() / 2 - 10, 2 * line, 20, std::max(height() - 6 * line, 10));
  const std::array<Rgb, kRampSize> ramp = heightRamp();
  for (int y = 0; y < bar.height(); ++y) {
    // Each row picks its ramp entry counted from the bottom, so the top row gets entry 255 and the
    // bottom row entry 0. On a 101 px bar, row 50 gets (100 - 50) * 255 / 100 = 127.
    const Rgb c = ramp[static_cast<size_t>((bar.height() - 1 - y) * (kRampSize - 1) / std::max(bar.height() - 1, 1))];
    painter.setPen(QColor(c.r, c.g, c.b));
    painter.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  const QRect above(0, bar.top() - line - 4, width(), line);
  const QRect below(0, bar.bottom() + 4, width(), line);
  painter.drawText(above, Qt::AlignCenter, QString::fromStdString(legend_.high));
  painter.drawText(below, Qt::AlignCenter, QString::fromStdString(legend_.low));
  painter.drawText(below.translated(0, 2 * line), Qt::AlignCenter,
                   QString::fromStdString(legend_.exaggeration));
}

}  // namespace qv

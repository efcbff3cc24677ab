/*
 * Draws a HeightProfile as height against distance on a white widget, with its summary above and
 * the height and distance ranges at the axes. paintEvent lays the plot out from the font's line
 * height, scales the valid heights to fill it, and draws the samples as a path that breaks at NaN
 * heights.
 */
#include "surface/ProfilePlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "surface/SurfaceLegend.h"

namespace qv {

ProfilePlot::ProfilePlot(HeightProfile profile, QWidget* parent)
    : QWidget(parent), profile_(std::move(profile)) {
  setWindowTitle("Height Profile");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
}

QString ProfilePlot::summary() const {
  return QString("Distance %1   Height difference %2")
      .arg(QString::fromStdString(inches(profile_.length())),
           QString::fromStdString(inches(profile_.rise())));
}

void ProfilePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics m(font());
  const int line = m.height();
  painter.drawText(QRect(0, 4, width(), line), Qt::AlignCenter, summary());
  // The left margin fits the widest height label expected, so that the right-aligned height texts
  // stay clear of the plot.
  const int left = m.horizontalAdvance("-00.0000 in") + 12;
  const QRect plot(left, 2 * line + 8, std::max(width() - left - 20, 10),
                   std::max(height() - 4 * line - 16, 10));
  double lo = INFINITY, hi = -INFINITY;
  for (double h : profile_.height)
    if (!std::isnan(h)) lo = std::min(lo, h), hi = std::max(hi, h);
  // With no valid height, lo stays at +infinity and hi at -infinity, so the test fails and both
  // become 0.
  if (!(lo <= hi)) lo = hi = 0;
  // A flat profile gets a range of 0.0001 in about its height, so that (h - lo) / (hi - lo) never
  // divides by zero: all heights at 0.02 give 0.01995 to 0.02005.
  if (hi - lo < 1e-4) lo -= 5e-5, hi += 5e-5;
  // A zero-length profile has every distance at 0; the floor keeps d / length at 0 rather than
  // NaN.
  const double length = std::max(profile_.length(), 1e-9);
  auto at = [&](double d, double h) {
    return QPointF(plot.left() + d / length * plot.width(),
                   plot.bottom() - (h - lo) / (hi - lo) * plot.height());
  };
  painter.setPen(QColor(200, 200, 200));
  painter.drawRect(plot);
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, plot.top() - line / 2, left - 6, line), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(inches(hi)));
  painter.drawText(QRect(0, plot.bottom() - line / 2, left - 6, line),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(inches(lo)));
  painter.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), line), Qt::AlignLeft, "0");
  painter.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), line), Qt::AlignRight,
                   QString::fromStdString(inches(profile_.length())));
  QPainterPath path;
  // open says whether the path has a point to continue from. A NaN sample clears it, so the next
  // valid sample starts a new subpath with moveTo instead of a line drawn across the gap.
  bool open = false;
  for (size_t k = 0; k < profile_.height.size(); ++k) {
    const double h = profile_.height[k];
    if (std::isnan(h)) {
      open = false;
      continue;
    }
    const QPointF p = at(profile_.distance[k], h);
    if (open)
      path.lineTo(p);
    else
      path.moveTo(p);
    open = true;
  }
  painter.setPen(QPen(QColor(33, 145, 140), 2));
  painter.drawPath(path);
}

}  // namespace qv

#include "preview/PreviewWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include "forms/Keys.h"
#include "preview/Preview.h"
#include "preview/ViewMapping.h"

namespace qv {

PreviewWindow::PreviewWindow(Preview& preview) : preview_(preview) {
  setWindowTitle("Scan Preview");
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void PreviewWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = preview_.image();
  if (image.size() == size())
    painter.drawImage(event->rect(), image, event->rect());
  else
    painter.drawImage(rect(), image);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A closed window waiting to be deleted no longer speaks for the preview.
  if (preview_.window() != this) return;
  preview_.windowResized(size());
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!frame) return;
  const bool normal = !(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
  const WindowSize want = preview_.navigator_.resized({frame->width(), frame->height()}, normal);
  if (want.width != frame->width() || want.height != frame->height())
    frame->resize(want.width, want.height);
}

ViewPoint PreviewWindow::pointer(const QMouseEvent* event) const {
  const ViewMapping mapping(preview_.view_, width(), height());
  return mapping.point(event->position().x(), event->position().y());
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) {
  const ViewPoint p = pointer(event);
  preview_.navigator_.press(static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<int>(event->button()));
}

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
  const ViewPoint p = pointer(event);
  const int held =
      static_cast<int>(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
  if (auto outline =
          preview_.navigator_.move(static_cast<float>(p.x), static_cast<float>(p.y), held))
    flash(*outline);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
  const ViewPoint p = pointer(event);
  preview_.navigator_.release(static_cast<float>(p.x), static_cast<float>(p.y),
                              static_cast<int>(event->button()));
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  const bool modifier =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  preview_.navigator_.key(keyOf(*event), modifier);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  if (preview_.window() == this) preview_.windowClosed();
  event->accept();
}

void PreviewWindow::flash(const Outline& outline) {
  QImage& image = preview_.image_;
  const ViewMapping mapping(preview_.view_, image.width(), image.height());
  if (!mapping.usable()) return;
  QPolygonF corners;
  for (const ViewPoint& c : outline) {
    const ViewMapping::Pixel p = mapping.pixel(c.x, c.y);
    corners << QPointF(static_cast<double>(p.x), static_cast<double>(p.y));
  }
  for (int k = 0; k < 2; ++k) {
    {
      QPainter painter(&image);
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(Qt::white);
      painter.drawPolygon(corners);
    }
    repaint();
  }
}

}  // namespace qv

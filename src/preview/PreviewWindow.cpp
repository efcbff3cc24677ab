/*
 * Relays the widget's Qt events to Preview and its navigator, turning pointer positions into view
 * units through a ViewMapping of the current view onto the client area. Painting copies the
 * preview's picture and, during a drag, lays the outline over it in exclusive-or; resizes stretch
 * the picture and hold the frame to the navigator's minimum; closing detaches the preview.
 */
#include "preview/PreviewWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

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
  // Keys reach the window after a click or Tab.
  setFocusPolicy(Qt::StrongFocus);
}

void PreviewWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& image = preview_.image();
  // Matching sizes copy only the damaged area; otherwise the whole picture is stretched over the
  // client area.
  if (image.size() == size())
    painter.drawImage(event->rect(), image, event->rect());
  else
    painter.drawImage(rect(), image);
  if (!outline_) return;
  const ViewMapping mapping(preview_.view_, width(), height());
  if (!mapping.usable()) return;
  QPolygonF corners;
  for (const ViewPoint& c : *outline_) {
    const ViewMapping::Pixel p = mapping.pixel(c.x, c.y);
    corners << QPointF(static_cast<double>(p.x), static_cast<double>(p.y));
  }
  // White in exclusive-or: seen on black dots and yellow ones alike.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(Qt::white);
  painter.drawPolygon(corners);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A closed window waiting to be deleted no longer speaks for the preview.
  if (preview_.window() != this) return;
  preview_.windowResized(size());
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!frame) return;
  const bool normal = !(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
  // The rule works on the MDI frame's size, and asks for a refit on every resize.
  const WindowSize want = preview_.navigator_.resized({frame->width(), frame->height()}, normal);
  // Only when it differs: the resize raises another resize event, which finds the size already
  // allowed and stops.
  if (want.width != frame->width() || want.height != frame->height())
    frame->resize(want.width, want.height);
}

ViewPoint PreviewWindow::pointer(QPointF position) const {
  const ViewMapping mapping(preview_.view_, width(), height());
  return mapping.point(position.x(), position.y());
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) {
  const ViewPoint p = pointer(event->position());
  // Qt's left and right buttons are 1 and 2, the values the navigator tests.
  preview_.navigator_.press(static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<int>(event->button()));
}

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
  const ViewPoint p = pointer(event->position());
  // Other buttons are masked off; the navigator wants left or right held alone.
  const int held =
      static_cast<int>(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
  showOutline(preview_.navigator_.move(static_cast<float>(p.x), static_cast<float>(p.y), held));
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
  showOutline(std::nullopt);
  const ViewPoint p = pointer(event->position());
  preview_.navigator_.release(static_cast<float>(p.x), static_cast<float>(p.y),
                              static_cast<int>(event->button()));
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  const QString text = event->text();
  PreviewKeyPress press{keyOf(*event), (m & Qt::ShiftModifier) != 0,
                        (m & (Qt::ControlModifier | Qt::AltModifier)) != 0, 0};
  // Only a single ASCII character counts, so the keypad's plus gives '+'; anything else leaves 0.
  if (text.size() == 1 && text[0].unicode() < 128) press.typed = text[0].toLatin1();
  preview_.navigator_.key(press);
}

void PreviewWindow::wheelEvent(QWheelEvent* event) {
  const ViewPoint p = pointer(event->position());
  // A notch of an ordinary wheel is 120 eighths of a degree.
  preview_.navigator_.wheel(static_cast<float>(p.x), static_cast<float>(p.y),
                            event->angleDelta().y() / 120.0);
  // Accepted, so the event does not go on to the parent.
  event->accept();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // An older window's close leaves the preview alone.
  if (preview_.window() == this) preview_.windowClosed();
  event->accept();
}

void PreviewWindow::showOutline(std::optional<Outline> outline) {
  // Moves without a drag repaint nothing.
  if (!outline && !outline_) return;
  outline_ = outline;
  // repaint paints at once, where update would wait for the event loop.
  repaint();
}

}  // namespace qv

#include "preview/Preview.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/AppFlags.h"
#include "preview/PreviewWindow.h"

namespace qv {
namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
// A redraw shows each row as it is done; more than one repaint a frame would
// cost more time than the drawing and show nothing more.
constexpr int kFrameMs = 20;

}  // namespace

Preview::Preview(const PreviewContext& context, QMdiArea* area)
    : view_(context.view),
      flags_(context.flags),
      area_(area),
      redraw_(context.grid, context.view, context.scan, context.flags, *this, context.events,
              *this),
      navigator_(context.view, context.grid, redraw_) {
  timer1_.setSingleShot(true);
  timer1_.setInterval(RedrawScheduler::kDelayMs);
  connect(&timer1_, &QTimer::timeout, this, [this] { redraw_.tick(); });
  frame_.setSingleShot(true);
  frame_.setInterval(kFrameMs);
  connect(&frame_, &QTimer::timeout, this, [this] {
    if (window_) window_->update();
  });
}

Preview::~Preview() {
  // The window calls back into this object: it goes first.
  delete sub_.data();
}

void Preview::show() {
  ensureWindow();
  if (!sub_) return;
  sub_->show();
  area_->setActiveSubWindow(sub_);
  window_->repaint();
}

void Preview::clear() {
  ensureWindow();
  erase();
  present();
}

void Preview::plot(double sx, double sy) {
  ensureWindow();
  dot(sx, sy);
  present();
}

void Preview::ensureWindow() {
  if (window_ || !area_) return;
  auto* window = new PreviewWindow(*this);
  window_ = window;
  sub_ = area_->addSubWindow(window);  // deleted when closed
  sub_->setWindowTitle(window->windowTitle());
  sub_->showMaximized();
  // A new window starts black, its view rectangle the client area in pixels.
  image_ = QImage(window->size(), QImage::Format_RGB32);
  image_.fill(kBlack);
  invalidate();
  view_.left = 0;
  view_.top = 0;
  view_.width = static_cast<float>(window->width());
  view_.height = static_cast<float>(window->height());
}

void Preview::windowResized(QSize size) {
  if (size == image_.size()) return;
  invalidate();
  if (image_.isNull() || size.isEmpty()) {
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(kBlack);
  } else {
    image_ = image_.scaled(size);
  }
}

void Preview::windowClosed() {
  flags_.stopredraw = true;
  timer1_.stop();
  frame_.stop();
  window_ = nullptr;
  sub_ = nullptr;
}

void Preview::erase() {
  image_.fill(kBlack);
  invalidate();
}

bool Preview::prepare() {
  if (pixels_) return true;
  if (image_.isNull()) return false;
  pixels_ = reinterpret_cast<QRgb*>(image_.bits());  // also unshares a copy taken meanwhile
  stride_ = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  mapping_ = ViewMapping(view_, image_.width(), image_.height());
  return true;
}

void Preview::dot(double sx, double sy) {
  if (prepare()) setDot(mapping_, pixels_, stride_, sx, sy);
}

void Preview::row(const HeightGrid& grid, const Projector& projector, int row, int columns) {
  if (!prepare()) return;
  // Copies the compiler can keep in registers: a pixel written through a
  // pointer could otherwise be the mapping itself.
  const ViewMapping mapping = mapping_;
  QRgb* const pixels = pixels_;
  const qsizetype stride = stride_;
  projectRow(grid, projector, row, columns,
             [&](double sx, double sy) { setDot(mapping, pixels, stride, sx, sy); });
}

void Preview::present() {
  invalidate();
  if (window_ && !frame_.isActive()) frame_.start();
}

void Preview::start() {
  ensureWindow();
  timer1_.start();
}

void Preview::stop() {
  timer1_.stop();
}

}  // namespace qv

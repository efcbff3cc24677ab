#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "preview/PreviewCanvas.h"
#include "preview/PreviewNavigator.h"
#include "preview/PreviewWindow.h"
#include "preview/RedrawScheduler.h"
#include "preview/RedrawSurface.h"
#include "preview/RedrawTimer.h"
#include "preview/ViewMapping.h"

class QMdiArea;
class QMdiSubWindow;

namespace qv {

class EventPump;
struct AppFlags;
struct HeightGrid;
struct ScanState;
struct ViewState;

// What the preview reads and changes; all of it outlives the preview.
struct PreviewContext {
  const HeightGrid& grid;
  ViewState& view;
  const ScanState& scan;
  AppFlags& flags;
  EventPump& events;
};

// The preview for the life of the main window: the scan's canvas, the full
// redraw with its one-shot 200 ms timer, the View menu's commands, and the
// MDI child PreviewWindow that shows the picture. Closing the child stops a
// redraw; the next use makes it again, maximised, black, with the view
// rectangle back to its client area in pixels (the angles stay).
class Preview final : public QObject,
                      public PreviewCanvas,
                      private RedrawSurface,
                      private RedrawTimer {
  Q_OBJECT

 public:
  Preview(const PreviewContext& context, QMdiArea* area);
  ~Preview() override;

  // View > Scan Preview: shows the window (not modal) and repaints it.
  void show();

  // The scan draws each new sample itself; both open a closed window.
  void clear() override;
  void plot(double sx, double sy) override;

  void requestredraw() { redraw_.requestredraw(); }
  void requestrefit() { redraw_.requestrefit(); }
  // The View menu's entries.
  void zoomIn() { navigator_.zoomIn(); }
  void zoomOut() { navigator_.zoomOut(); }
  void zoomFit() { navigator_.zoomFit(); }
  void isometric() { navigator_.isometric(); }

  // The open window, or null while it is closed.
  PreviewWindow* window() const { return window_; }
  // The persistent picture the window shows.
  const QImage& image() const { return image_; }
  RedrawScheduler& redraw() { return redraw_; }

 private:
  friend class PreviewWindow;

  void ensureWindow();
  // Forgets the picture's address and the mapping; the next dot works them out again.
  void invalidate() { pixels_ = nullptr; }
  // Works out the picture's address and the mapping where they were
  // forgotten; false while there is no picture.
  bool prepare();
  // The dot itself, for the mapping and picture prepared.
  void setDot(const ViewMapping& mapping, QRgb* pixels, qsizetype stride, double sx,
              double sy) const {
    int x = 0, y = 0;
    if (mapping.pixelInside(sx, sy, x, y)) pixels[y * stride + x] = kYellow;
  }
  // The window's client area took a new size: the old picture stretches.
  void windowResized(QSize size);
  void windowClosed();

  void erase() override;
  void dot(double sx, double sy) override;
  void row(const HeightGrid& grid, const Projector& projector, int row, int columns) override;
  void present() override;
  void start() override;
  void stop() override;

  static constexpr QRgb kYellow = 0xffffff00u;  // qRgb(255, 255, 0)

  ViewState& view_;
  AppFlags& flags_;
  QPointer<QMdiArea> area_;
  QPointer<QMdiSubWindow> sub_;
  QPointer<PreviewWindow> window_;
  QImage image_;
  // The picture's first pixel, its stride in pixels and the view's mapping onto
  // it, worked out at the first dot after each erase or present: the view and
  // the picture change only while events run, and those run only after a
  // present (the scan presents after each dot, the redraw after each row).
  QRgb* pixels_ = nullptr;
  qsizetype stride_ = 0;
  ViewMapping mapping_;
  QTimer timer1_;  // the delay before a full redraw
  QTimer frame_;   // paints what was drawn at most once a frame
  RedrawScheduler redraw_;
  PreviewNavigator navigator_;
};

}  // namespace qv

#pragma once

#include <QWidget>
#include <optional>

#include "preview/PreviewNavigator.h"

namespace qv {

class Preview;

// The preview window `prev`: an MDI child captioned "Scan Preview" that shows
// the preview's persistent picture on black, the view rectangle laid over
// its whole client area. Mouse drags pan (left) or turn and tilt (right) with
// the scan area's outline drawn over the picture in exclusive-or while the
// pointer moves (never into the picture itself); the keys turn, tilt, pan and
// zoom, the wheel zooms about the pointer. Made and owned by Preview.
class PreviewWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewWindow(Preview& preview);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // A position in pixels in view units, as the drag rules take it.
  ViewPoint pointer(QPointF position) const;
  // Shows the drag's outline at its newest place, or none; at once, so that
  // it keeps up with the pointer.
  void showOutline(std::optional<Outline> outline);

  Preview& preview_;
  // The outline a drag has reached, in view units; drawn over the picture
  // until the next move or the release.
  std::optional<Outline> outline_;
};

}  // namespace qv

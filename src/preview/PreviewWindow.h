#pragma once

#include <QWidget>

#include "preview/PreviewNavigator.h"

namespace qv {

class Preview;

// The preview window `prev`: an MDI child captioned "Scan Preview" that shows
// the preview's persistent picture on black, the view rectangle laid over
// its whole client area. Mouse drags pan (left) or turn and tilt (right) with
// the scan area's outline flashing in exclusive-or; the keys turn, tilt, pan
// and zoom. Made and owned by Preview.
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
  void closeEvent(QCloseEvent* event) override;

 private:
  // The pointer in view units, as the drag rules take it.
  ViewPoint pointer(const QMouseEvent* event) const;
  // Draws the outline in exclusive-or and shows it, then draws it again
  // (which removes it) and shows that.
  void flash(const Outline& outline);

  Preview& preview_;
};

}  // namespace qv

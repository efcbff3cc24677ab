#pragma once

#include <QWidget>

#include "platform/StatusStrip.h"

class QFrame;
class QLabel;

namespace qv {

// The strip at the bottom of the main window (`Picture1`): the progress well
// `Picture3` with its bar `Shape1` and percentage `Label2`, and the message
// `Label1`.
class StatusStripWidget final : public QWidget, public StatusStrip {
  Q_OBJECT
 public:
  explicit StatusStripWidget(QWidget* parent = nullptr);
  void showstatus(const std::string& text) override;
  void showprogress(float fraction) override;
  void shownote(const std::string& text) override;

  QString message() const { return text_; }
  QString note() const { return note_; }
  QString percent() const;
  int barWidth() const;  // pixels
  // How often the percentage was repainted at once.
  int percentRepaints() const { return percentRepaints_; }

 private:
  QFrame* well_;   // Picture3
  QFrame* bar_;    // Shape1
  QLabel* percent_;  // Label2
  QLabel* message_;  // Label1: the message, then the note
  QString text_;
  QString note_;
  int percentRepaints_ = 0;

  void showMessage();
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace qv

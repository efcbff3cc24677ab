#pragma once

#include <QWidget>

#include "shell/StartupProgress.h"

class QFrame;
class QLabel;

namespace qv {

// The small box that shows how far start-up has come (`commondialogform`):
// the label and the square that widens and changes colour.
class StartupProgressBox final : public QWidget, public StartupProgress {
  Q_OBJECT
 public:
  explicit StartupProgressBox(QWidget* parent = nullptr);
  void widen(int twips) override;
  void setWidth(int twips) override;
  void setColour(std::uint32_t bgr) override;
  void setLabel(const std::string& text) override;

  int squareTwips() const { return twips_; }
  std::uint32_t colour() const { return colour_; }
  QString label() const;

 private:
  void showSquare();

  QLabel* label_;
  QFrame* square_;
  int twips_ = 135;
  std::uint32_t colour_ = 0x000000FF;
};

}  // namespace qv

#pragma once

#include <QWidget>

#include "surface/HeightProfile.h"

namespace qv {

// A height profile drawn as height against distance, with the distance and
// the height difference between its two ends written above the plot. Gaps
// (samples without a measurement) break the line.
class ProfilePlot final : public QWidget {
  Q_OBJECT
 public:
  ProfilePlot(HeightProfile profile, QWidget* parent = nullptr);
  const HeightProfile& profile() const { return profile_; }
  // "Distance 0.5000 in   Height difference 0.0300 in"
  QString summary() const;
  QSize sizeHint() const override { return {640, 320}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HeightProfile profile_;
};

}  // namespace qv

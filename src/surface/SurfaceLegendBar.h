#pragma once

#include <QWidget>

#include "surface/SurfaceLegend.h"

namespace qv {

// The legend beside the surface: the colour ramp upright, the highest height
// at its top, the lowest at its foot, the exaggeration below.
class SurfaceLegendBar final : public QWidget {
  Q_OBJECT
 public:
  explicit SurfaceLegendBar(QWidget* parent = nullptr);
  void setLegend(const SurfaceLegend& legend);
  const SurfaceLegend& legend() const { return legend_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SurfaceLegend legend_;
};

}  // namespace qv

#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

#include "surface/SurfacePick.h"

class QDoubleSpinBox;
class QLabel;
class QMdiArea;

namespace qv {

struct AppFlags;
struct HeightGrid;
struct ScanState;
class SurfaceLegendBar;
class SurfaceView;

// What the surface window reads; all of it outlives the window.
struct SurfaceContext {
  const HeightGrid& grid;
  const AppFlags& flags;
  const ScanState& scan;
};

// View > Surface View: the MDI child with the shaded surface, its legend, the
// buttons for the usual views and the exaggeration, and the readout of the
// point under the pointer. It looks at the grid a few times a second while
// it is open and takes what changed (a scan's new rows, another scan or
// file); Shift+click on two points opens their height profile beside it.
class SurfaceWindow final : public QWidget {
  Q_OBJECT

 public:
  SurfaceWindow(const SurfaceContext& context, QMdiArea* area);

  // Takes what changed in the grid; `replaced` says the grid was read anew.
  void follow(bool replaced = false);
  // What the window shows, legend included, as Save View Image writes it.
  QImage image();

  SurfaceView* view() const { return view_; }
  SurfaceLegendBar* legendBar() const { return legend_; }
  QLabel* readout() const { return readout_; }
  QDoubleSpinBox* exaggerationBox() const { return exaggeration_; }
  // The profile windows opened from this one, newest last.
  QWidget* lastProfile() const { return profile_; }

 private:
  // A few heights spread over the grid, with its range: when they differ
  // from the last look, the grid holds other data.
  struct Look {
    const void* data = nullptr;
    int columns = 0;
    int gridRows = 0;
    int rows = 0;
    bool scanning = false;
    float zmin = 0;
    float zmax = 0;
    std::array<float, 16> probes{};
  };
  Look look() const;
  void pointed(const std::optional<SurfacePoint>& point);
  void marked(const SurfacePoint& point);
  void exaggerationChosen(double value);
  void showLegend();

  SurfaceContext c_;
  QPointer<QMdiArea> area_;
  SurfaceView* view_;
  SurfaceLegendBar* legend_;
  QLabel* readout_;
  QDoubleSpinBox* exaggeration_;
  QTimer poll_;
  Look last_;
  bool chosen_ = false;  // the operator set the exaggeration for this data
  std::optional<SurfacePoint> profileFrom_;
  QPointer<QWidget> profile_;
};

}  // namespace qv

/*
 * Keeps a surface view, its legend, an exaggeration box and a readout in step with a height grid
 * that other code fills. A timer calls follow, which takes a cheap Look at the grid and compares
 * it with the previous Look. The Look holds the grid's storage, its size, the drawn rows, the
 * height range and sixteen sampled heights. When the grid has only grown during a scan, the view
 * is extended; otherwise the view is replaced and the camera refits. The view's pointed and marked
 * signals drive the readout and a two-click height profile.
 */
#include "surface/SurfaceWindow.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "scan/ScanState.h"
#include "surface/HeightProfile.h"
#include "surface/ProfilePlot.h"
#include "surface/SurfaceLegend.h"
#include "surface/SurfaceLegendBar.h"
#include "surface/SurfaceView.h"

namespace qv {
namespace {

// How often the window looks at the grid: often enough to follow a scan row
// by row, seldom enough that drawing does not hold the scan back.
constexpr int kLookMs = 250;
// Half the polling rate while a scan runs, so redrawing takes less time away from the scan.
constexpr int kLookWhileScanningMs = 500;

// One sample's coordinates for the readout, each written through inches.
QString point(const SurfacePoint& p) {
  return QString("X %1   Y %2   Z %3")
      .arg(QString::fromStdString(inches(p.x)), QString::fromStdString(inches(p.y)),
           QString::fromStdString(inches(p.z)));
}

}  // namespace

SurfaceWindow::SurfaceWindow(const SurfaceContext& context, QMdiArea* area)
    : c_(context), area_(area) {
  setWindowTitle("Surface View");
  view_ = new SurfaceView(c_.grid, this);
  legend_ = new SurfaceLegendBar(this);
  readout_ = new QLabel(this);
  readout_->setObjectName("surfacereadout");
  exaggeration_ = new QDoubleSpinBox(this);
  exaggeration_->setObjectName("surfaceexaggeration");
  // The lower bound keeps the exaggeration above zero.
  exaggeration_->setRange(0.1, 1e6);
  exaggeration_->setDecimals(2);
  exaggeration_->setPrefix("Z x ");
  exaggeration_->setToolTip("Vertical exaggeration");

  auto* buttons = new QHBoxLayout;
  // Each tool button calls the named view slot directly, with no window method in between.
  auto button = [&](const char* name, const char* text, const char* tip, auto slot) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    connect(b, &QToolButton::clicked, view_, slot);
    buttons->addWidget(b);
  };
  button("surfacefit", "&Fit", "The whole surface in view (F)", &SurfaceView::fit);
  button("surfacetop", "&Top", "Straight down (T)", &SurfaceView::top);
  button("surfaceisometric", "&Isometric", "From the front left corner (I)", &SurfaceView::isometric);
  buttons->addWidget(exaggeration_);
  buttons->addStretch(1);
  auto* hint = new QLabel("Left drag turns, right drag pans, the wheel zooms; Shift+click two points for a profile",
                          this);
  hint->setEnabled(false);
  buttons->addWidget(hint);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  middle->addWidget(view_, 1);
  middle->addWidget(legend_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addLayout(middle, 1);
  layout->addWidget(readout_);

  connect(view_, &SurfaceView::pointed, this, &SurfaceWindow::pointed);
  connect(view_, &SurfaceView::marked, this, &SurfaceWindow::marked);
  // Only edits by the operator reach exaggerationChosen, because showLegend sets the value with
  // signals blocked.
  connect(exaggeration_, &QDoubleSpinBox::valueChanged, this, &SurfaceWindow::exaggerationChosen);
  connect(&poll_, &QTimer::timeout, this, [this] { follow(); });
  poll_.start(kLookMs);
  // Forced replace: whatever the grid already holds is uploaded, the camera fits it and the
  // default exaggeration is set, with no comparison against the empty last_.
  follow(true);
}

// Only these fields are compared, so new data that matches the old storage, sizes, rows, range and
// all sixteen probes goes unseen until follow(true) is called.
SurfaceWindow::Look SurfaceWindow::look() const {
  const HeightGrid& g = c_.grid;
  const SurfaceScene s = SurfaceScene::of(g, c_.flags, c_.scan);
  Look l{g.z.data(), s.columns, s.gridRows, s.rows, c_.flags.scanning, s.zmin, s.zmax, {}};
  if (!s.empty())
    for (size_t k = 0; k < l.probes.size(); ++k) {
      // Spread over the drawn rows, across the columns.
      const int col = static_cast<int>((k * 7919) % static_cast<size_t>(s.columns));
      // With 101 drawn rows, probe 5 reads row 5*100/15 = 33 and probe 15 reads the last row, 100;
      // an empty scene leaves every probe at zero.
      const int row = static_cast<int>(k * static_cast<size_t>(s.rows - 1) / (l.probes.size() - 1));
      l.probes[k] = g.at(col, row);
    }
  return l;
}

void SurfaceWindow::follow(bool replaced) {
  const Look now = look();
  const Look was = last_;
  last_ = now;
  // The mesh stays decimated for the whole scan, not just while the operator drags.
  poll_.setInterval(now.scanning ? kLookWhileScanningMs : kLookMs);
  view_->setBusy(now.scanning);
  const bool sameGrid = now.data == was.data && now.columns == was.columns && now.gridRows == was.gridRows;
  const bool same = sameGrid && now.rows == was.rows && now.zmin == was.zmin &&
                    now.zmax == was.zmax && now.probes == was.probes;
  if (!replaced && same) return;
  // The scan seen running last time has added rows and widened the range;
  // anything else is other data.
  const bool continues = sameGrid && was.scanning && now.rows >= was.rows;
  SurfaceScene scene = SurfaceScene::of(c_.grid, c_.flags, c_.scan);
  if (!replaced && continues) {
    // A running scan keeps the operator's exaggeration; otherwise the default is worked out again,
    // since the range may have widened.
    scene.exaggeration = chosen_ ? view_->scene().exaggeration : defaultExaggeration(scene);
    view_->extend(scene);
  } else {
    // The operator's choice, a half-made profile and the readout belong to the old data, so they
    // are dropped.
    chosen_ = false;
    profileFrom_.reset();
    readout_->clear();  // a point or profile of the data it replaces
    scene.exaggeration = defaultExaggeration(scene);
    view_->replace(scene, true);
  }
  showLegend();
}

void SurfaceWindow::showLegend() {
  const SurfaceScene& s = view_->scene();
  legend_->setLegend(SurfaceLegend::of(s));
  // Without the blocker, setValue would emit valueChanged and record the default as the operator's
  // own choice.
  const QSignalBlocker quiet(exaggeration_);
  exaggeration_->setValue(s.exaggeration);
}

void SurfaceWindow::exaggerationChosen(double value) {
  // The value is then kept across the rows a running scan adds, until other data arrives.
  chosen_ = true;
  view_->setExaggeration(value);
  showLegend();
}

void SurfaceWindow::pointed(const std::optional<SurfacePoint>& p) {
  if (profileFrom_) return;  // the profile's first point stays on show
  readout_->setText(p ? point(*p) : QString());
}

// The first Shift+click stores the start point; the second builds the profile and clears the
// start, so the next click begins a new profile.
void SurfaceWindow::marked(const SurfacePoint& p) {
  if (!profileFrom_) {
    profileFrom_ = p;
    readout_->setText("Profile from " + point(*profileFrom_) + ": Shift+click its other end");
    return;
  }
  const HeightProfile profile = heightProfile(c_.grid, view_->scene(), *profileFrom_, p);
  profileFrom_.reset();
  auto* plot = new ProfilePlot(profile);
  readout_->setText(plot->summary());
  // profile_ is a QPointer, so lastProfile reads null once the plot is deleted.
  profile_ = plot;
  // With no MDI area, either none given or already destroyed, the plot becomes a top-level window
  // that deletes itself on close.
  if (!area_) {
    plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->show();
    return;
  }
  QMdiSubWindow* sub = area_->addSubWindow(plot);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(plot->windowTitle());
  sub->resize(plot->sizeHint());
  sub->show();
}

// The legend is placed to the right of the surface; the spare area beside the shorter of the two
// is filled with the view's background.
QImage SurfaceWindow::image() {
  const QImage surface = view_->grabFramebuffer();
  const QPixmap legend = legend_->grab();
  QImage all(surface.width() + legend.width(), std::max(surface.height(), legend.height()),
             QImage::Format_RGB32);
  all.fill(QColor::fromRgb(SurfaceView::kBackground));
  QPainter painter(&all);
  painter.drawImage(0, 0, surface);
  painter.drawPixmap(surface.width(), 0, legend);
  return all;
}

}  // namespace qv

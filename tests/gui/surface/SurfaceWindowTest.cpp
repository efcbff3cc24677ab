// The surface window on a virtual X display, drawn by Mesa: what its frames
// show, how it follows the grid, the readout and the profile, and its place
// in the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <set>
#include <string>

#include "GuiSteps.h"
#include "MachineFolder.h"
#include "ScriptedOperator.h"
#include "app/MainWindow.h"
#include "app/StatusStripWidget.h"
#include "config/ScanSettingsDialog.h"
#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "scan/ScanPlan.h"
#include "scan/ScanState.h"
#include "shell/Session.h"
#include "surface/ProfilePlot.h"
#include "surface/SurfaceLegendBar.h"
#include "surface/SurfaceView.h"
#include "surface/SurfaceWindow.h"

namespace qv {
namespace {

using test::MachineFolder;
using test::ScriptedOperator;

// With QUORVANE_SHOTS naming a folder, the pictures the tests look at are
// kept there to be looked at by a person too.
void keep(const QImage& image, const char* name) {
  if (const char* folder = std::getenv("QUORVANE_SHOTS"))
    image.save(QString("%1/%2.png").arg(folder, name));
}

// Mesa's driver is unloaded at exit, before the leak check, whose report of
// what the driver keeps then names no library and cannot be told from ours.
// Loaded for good once a frame is drawn, the driver's leaks name it and the
// suppressions take them.
void keepGraphicsLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/dri/") != std::string::npos || name.find("mesa") != std::string::npos ||
            name.find("gallium") != std::string::npos || name.find("LLVM") != std::string::npos)
          dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

int distinctColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xffffff);
  return static_cast<int>(colours.size());
}

constexpr int kColumns = 160, kRows = 120;
constexpr double kRes = 0.0125;
// The dome: 0.6 in radius, 0.0456 high on a floor at -0.0123, its middle at
// (1.0, 0.75); a square of samples without a measurement near the origin.
constexpr double kCx = 1.0, kCy = 0.75, kRadius = 0.6;
constexpr float kFloor = -0.0123f, kTop = 0.0456f;

bool inHole(int col, int row) { return col >= 10 && col < 30 && row >= 10 && row < 30; }

HeightGrid dome(int columns = kColumns, int rows = kRows) {
  HeightGrid g;
  g.gridsamples = columns;
  g.gridrows = rows;
  g.gridxres = g.gridyres = kRes;
  g.allocate();
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < rows; ++i) {
      const double r = std::hypot(j * kRes - kCx, i * kRes - kCy) / kRadius;
      const double h = r < 1 ? kFloor + (kTop - kFloor) * std::sqrt(1 - r * r) : kFloor;
      g.at(j, i) = inHole(j, i) ? kNotMeasured : static_cast<float>(h);
    }
  g.zmin = kFloor;
  g.zmax = kTop;
  return g;
}

struct SurfaceFixture : ::testing::Test {
  HeightGrid grid = dome();
  AppFlags flags{false, true};
  ScanState scan;
  SurfaceWindow window{SurfaceContext{grid, flags, scan}, nullptr};

  void SetUp() override {
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.view()->top();
    frame();
    keepGraphicsLibraries();
  }
  QImage frame() { return window.view()->grabFramebuffer(); }
  // The framebuffer pixel where a world point falls.
  QPoint pixel(Vec3 p) {
    const ViewCoords v = window.view()->camera().project(p);
    const SurfaceView* view = window.view();
    return {static_cast<int>((v.x + 1) / 2 * view->width()), static_cast<int>((1 - v.y) / 2 * view->height())};
  }
  QPoint pixelOf(int col, int row) {
    return pixel(window.view()->scene().world(col, row, grid.at(col, row)));
  }
  static double luma(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }
  void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, QPointF(at), window.view()->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseMove ? Qt::NoButton : button, mods);
    QApplication::sendEvent(window.view(), &e);
  }
};

TEST_F(SurfaceFixture, ADomeIsShadedInManyColoursBrighterTowardsTheLight) {
  const QImage image = frame();
  ASSERT_FALSE(image.isNull());
  keep(window.image(), "dome-top");
  EXPECT_GT(distinctColours(image), 1000) << window.view()->renderer().toStdString();
  // Two points of the dome at one height, one facing the light (upper left
  // of the top view), one facing away.
  const int d = static_cast<int>(0.3 / kRes / std::sqrt(2.0));
  const int cx = static_cast<int>(kCx / kRes), cy = static_cast<int>(kCy / kRes);
  const QRgb lit = image.pixel(pixelOf(cx - d, cy + d));
  const QRgb away = image.pixel(pixelOf(cx + d, cy - d));
  EXPECT_GT(luma(lit), luma(away) + 40) << std::hex << lit << " " << away;
  // The top is the ramp's yellow end, the floor its dark violet one.
  const QRgb top = image.pixel(pixelOf(cx, cy));
  EXPECT_GT(qRed(top), 150);
  EXPECT_GT(qGreen(top), 150);
  EXPECT_LT(qBlue(top), 100);
  const QRgb floor = image.pixel(pixelOf(150, 110));
  EXPECT_GT(qBlue(floor), qGreen(floor));
}

TEST_F(SurfaceFixture, SamplesWithoutAMeasurementShowTheBackground) {
  const QImage image = frame();
  EXPECT_EQ(image.pixel(pixelOf(20, 20)) | 0xff000000u, SurfaceView::kBackground);
  EXPECT_NE(image.pixel(pixelOf(40, 20)) | 0xff000000u, SurfaceView::kBackground);
  EXPECT_NE(image.pixel(pixelOf(20, 40)) | 0xff000000u, SurfaceView::kBackground);
}

TEST_F(SurfaceFixture, TheLegendShowsTheGridsRangeAndTheExaggeration) {
  const SurfaceLegend& legend = window.legendBar()->legend();
  EXPECT_EQ(legend.low, "-0.0123 in");
  EXPECT_EQ(legend.high, "0.0456 in");
  // 2 inches wide, 0.0579 high: 17.3 times to make it half the width, 10 shown.
  EXPECT_EQ(legend.exaggeration, "Z x 10");
  EXPECT_DOUBLE_EQ(window.exaggerationBox()->value(), 10);
  window.exaggerationBox()->setValue(2.5);
  EXPECT_EQ(window.legendBar()->legend().exaggeration, "Z x 2.50");
  EXPECT_DOUBLE_EQ(window.view()->scene().exaggeration, 2.5);
}

TEST_F(SurfaceFixture, ARunningScanShowsItsStoredRowsAndANewGridReplacesThem) {
  flags = {true, false};
  scan.lastrow = 60;  // rows 0 to 59 stored, row 60 part-way
  scan.lastcol = 20;
  window.follow();
  EXPECT_EQ(window.view()->scene().rows, 60);
  QImage image = frame();
  const QRgb below = image.pixel(pixelOf(100, 40));
  const QRgb above = image.pixel(pixelOf(100, 90));
  EXPECT_NE(below | 0xff000000u, SurfaceView::kBackground);
  EXPECT_EQ(above | 0xff000000u, SurfaceView::kBackground);
  // The scan ends: every row.
  flags = {false, true};
  window.follow();
  EXPECT_EQ(window.view()->scene().rows, kRows);
  EXPECT_NE(frame().pixel(pixelOf(100, 90)) | 0xff000000u, SurfaceView::kBackground);
  // A file of another size: its rows, its range, fitted again.
  grid = dome(80, 60);
  grid.zmax = 0.02f;
  window.follow(true);
  EXPECT_EQ(window.view()->scene().columns, 80);
  EXPECT_EQ(window.legendBar()->legend().high, "0.0200 in");
  image = frame();
  EXPECT_NE(image.pixel(pixelOf(79, 59)) | 0xff000000u, SurfaceView::kBackground);
}

TEST_F(SurfaceFixture, ThePointerReadsTheSampleAndTwoShiftClicksGiveAProfile) {
  const int cx = static_cast<int>(kCx / kRes), cy = static_cast<int>(kCy / kRes);
  send(QEvent::MouseMove, pixelOf(cx, cy), Qt::NoButton);
  const QString expected = QString("X %1 in   Y %2 in   Z %3 in")
                               .arg(cx * kRes, 0, 'f', 4)
                               .arg(cy * kRes, 0, 'f', 4)
                               .arg(grid.at(cx, cy), 0, 'f', 4);
  EXPECT_EQ(window.readout()->text(), expected);
  send(QEvent::MouseMove, pixelOf(20, 20), Qt::NoButton);  // a gap
  EXPECT_EQ(window.readout()->text(), "");

  // Across the dome's middle along X, from floor to floor.
  send(QEvent::MouseButtonPress, pixelOf(cx - 60, cy), Qt::LeftButton, Qt::ShiftModifier);
  send(QEvent::MouseButtonRelease, pixelOf(cx - 60, cy), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(window.readout()->text().startsWith("Profile from X 0.2500 in"));
  send(QEvent::MouseButtonPress, pixelOf(cx + 60, cy), Qt::LeftButton, Qt::ShiftModifier);
  auto* plot = qobject_cast<ProfilePlot*>(window.lastProfile());
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->summary(), "Distance 1.5000 in   Height difference 0.0000 in");
  const HeightProfile& p = plot->profile();
  ASSERT_EQ(p.height.size(), 121u);
  EXPECT_FLOAT_EQ(static_cast<float>(p.height[60]), grid.at(cx, cy));
  EXPECT_FLOAT_EQ(static_cast<float>(p.height[0]), kFloor);
  plot->resize(640, 320);
  keep(plot->grab().toImage(), "dome-profile");
  EXPECT_EQ(window.readout()->text(), plot->summary());
  delete plot;
  // Other data: the profile's numbers were the old grid's.
  window.follow(true);
  EXPECT_EQ(window.readout()->text(), "");
}

// Far more samples than pixels: a single sample out of line, on none of the
// samples that a vertex every few samples would stand on, still shows.
TEST_F(SurfaceFixture, ALoneSampleOutOfLineShowsWhereSamplesAreDenserThanPixels) {
  constexpr int kDenseColumns = 2400, kDenseRows = 1800;
  constexpr int kCol = 1201, kRow = 901;  // 1200 and 900 are multiples of 2 to 6
  const struct {
    const char* name;
    float height;
  } cases[] = {{"spike", 0.01f}, {"pit", -0.01f}, {"no measurement", kNotMeasured}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid = HeightGrid{};
    grid.gridsamples = kDenseColumns;
    grid.gridrows = kDenseRows;
    grid.gridxres = grid.gridyres = 0.001;
    grid.allocate();
    grid.at(kCol, kRow) = c.height;
    grid.zmin = std::min(0.0f, c.height);
    grid.zmax = c.height < kInvalidHeight ? std::max(0.0f, c.height) : 0.0f;
    window.follow(true);
    window.view()->top();
    const QImage image = frame();
    const int step = window.view()->lastStep();
    ASSERT_GT(step, 1) << "the samples are not denser than the pixels";
    ASSERT_TRUE(kCol % step != 0 && kRow % step != 0) << step;
    keep(image, c.name);
    // Off the defect the floor is one colour; somewhere within two pixels of
    // the defect a pixel is plainly another: the background for a sample
    // without a measurement, a colour of the surface for a height.
    const QRgb floor = image.pixel(pixel(window.view()->scene().world(300, 300, 0)));
    const QPoint at = pixel(window.view()->scene().world(kCol, kRow, 0));
    int most = 0, holes = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QRgb p = image.pixel(at + QPoint(dx, dy));
        if ((p | 0xff000000u) == SurfaceView::kBackground)
          ++holes;
        else
          most = std::max(most, std::abs(qRed(p) - qRed(floor)) + std::abs(qGreen(p) - qGreen(floor)) +
                                    std::abs(qBlue(p) - qBlue(floor)));
      }
    if (c.height > kInvalidHeight) {
      EXPECT_GT(holes, 0);
    } else {
      EXPECT_EQ(holes, 0);
      EXPECT_GT(most, 100) << std::hex << floor;
    }
    EXPECT_EQ(image.pixel(at + QPoint(20, 20)), floor);
  }
}

TEST_F(SurfaceFixture, DragsTurnAndPanAndTheViewComesBackToTheTop) {
  const double yaw = window.view()->camera().yaw();
  send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
  QMouseEvent drag(QEvent::MouseMove, QPointF(400, 300), QPointF(400, 300), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(window.view(), &drag);
  send(QEvent::MouseButtonRelease, {400, 300}, Qt::LeftButton);
  EXPECT_NE(window.view()->camera().yaw(), yaw);
  EXPECT_TRUE(window.view()->moving());
  QTest::keyClick(window.view(), Qt::Key_T);
  EXPECT_DOUBLE_EQ(window.view()->camera().pitch(), SurfaceCamera::kMaxPitch);
  // Still again after a moment: full detail.
  QTest::qWait(400);
  EXPECT_FALSE(window.view()->moving());
}

TEST(SurfaceInTheMainWindow, OpensFromTheViewMenuAndSavesWhatItShows) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  op.verifyDone();
  // Nothing of it until it is asked for.
  EXPECT_EQ(w.entry("saveviewmenu"), nullptr);
  EXPECT_EQ(w.surface(), nullptr);
  w.entry("viewsurfacemenu")->trigger();
  ASSERT_NE(w.surface(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.surface()));
  keepGraphicsLibraries();
  QStringList file;
  for (const QAction* a : w.menu("filemenu")->actions()) file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file, QStringList({"-", "&New Scan", "-", "&Re-Scan", "-", "&Open Scan", "-", "Save &As",
                               "-", "Res&ume Scan...", "-", "Save View &Image...", "-", "E&xit", "-"}));
  emit w.menu("filemenu")->aboutToShow();
  EXPECT_TRUE(w.entry("saveviewmenu")->isEnabled());
  // The picture goes to the name chosen, with the ending added.
  op.expectSaveFile((folder / "view").string());
  w.entry("saveviewmenu")->trigger();
  op.verifyDone();
  QImageReader reader(QString::fromStdString((folder / "view.png").string()));
  EXPECT_EQ(reader.format(), "png");
  const QImage saved = reader.read();
  EXPECT_EQ(saved.size(), w.surface()->image().size());
  EXPECT_FALSE(std::filesystem::exists(folder / "view.png.tmp"));
  // Closed, it is gone, and the entry with it.
  w.surface()->parentWidget()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.surface(), nullptr);
  emit w.menu("filemenu")->aboutToShow();
  EXPECT_FALSE(w.entry("saveviewmenu")->isEnabled());
}

TEST(SurfaceInTheMainWindow, FollowsANewScanOfTheSimulatedRelief) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  w.showSurface();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.surface()));
  EXPECT_EQ(w.surface()->view()->scene().rows, 0);
  Session& s = w.session();
  op.expectSaveFile((folder / "relief.dat").string());
  op.expectBox({scanInfoText(planScan(scanAreaOf(s.settings), s.settings)), Buttons::OkCancel,
                Icon::Information, 0, {}},
               Answer::Ok);
  test::zeroAllThen("ExitJog");
  test::whenModal<ScanSettingsDialog>(
      [](ScanSettingsDialog* d) { QTest::mouseClick(test::button(d, "Command1"), Qt::LeftButton); });
  w.entry("scanmenu")->trigger();
  op.verifyDone();
  ASSERT_EQ(w.statusStrip()->message(), "Scan Completed");
  // The next look at the grid takes the finished scan.
  QTest::qWait(600);
  SurfaceWindow& surface = *w.surface();
  keepGraphicsLibraries();
  EXPECT_EQ(surface.view()->scene().rows, s.grid.gridrows);
  EXPECT_EQ(surface.view()->scene().columns, s.grid.columns());
  EXPECT_EQ(surface.legendBar()->legend().high, inches(s.grid.zmax));
  surface.view()->isometric();
  const QImage image = surface.image();
  keep(image, "relief-new-scan");
  EXPECT_GT(distinctColours(surface.view()->grabFramebuffer()), 300);
}

}  // namespace
}  // namespace qv

// The preview window offscreen: real widgets, real mouse and key events, the
// 200 ms delay in real time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <numbers>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "platform/EventPump.h"
#include "preview/Preview.h"
#include "preview/PreviewWindow.h"
#include "preview/ViewMapping.h"
#include "preview/ViewState.h"
#include "scan/ScanState.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr QRgb kYellow = qRgb(255, 255, 0);

// Lets Qt's events run, counting the runs; an action may run at the n-th.
class CountingEvents final : public EventPump {
 public:
  void runPending() override {
    ++runs;
    if (runs == actionAt && action) action();
    QCoreApplication::processEvents();
  }
  int runs = 0;
  int actionAt = 0;
  std::function<void()> action;
};

// Counts the paints of a widget.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

int yellowPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == kYellow;
  return n;
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  PreviewWindowTest() {
    main.setCentralWidget(area);
    main.resize(820, 640);
    main.show();
    makeGrid(2, 3, 0.0f);
    flags.havedata = true;
  }

  void makeGrid(int rows, int cols, float height) {
    grid.gridrows = rows;
    grid.gridsamples = cols;
    grid.gridskip = 0;
    grid.gridxres = 0.1;
    grid.gridyres = 0.1;
    grid.gridxsize = 0.1 * (cols - 1);
    grid.gridysize = 0.1 * (rows - 1);
    grid.allocate();
    for (float& z : grid.z) z = height;
  }

  // Opens the window and lets its first redraw (a refit) finish.
  void open() {
    preview.show();
    QTest::qWait(350);
  }
  QMdiSubWindow* frame() { return qobject_cast<QMdiSubWindow*>(preview.window()->parentWidget()); }
  QSize client() { return preview.window()->size(); }
  // The view rectangle back to the client area in pixels.
  void pixelView() {
    view.left = 0;
    view.top = 0;
    view.width = static_cast<float>(client().width());
    view.height = static_cast<float>(client().height());
  }
  void moveWith(Qt::MouseButtons held, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, preview.window()->mapToGlobal(at), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(preview.window(), &move);
  }

  QMainWindow main;
  QMdiArea* area = new QMdiArea;  // the main window's from the start
  HeightGrid grid;
  ViewState view;
  ScanState scan;
  AppFlags flags;
  CountingEvents events;
  Preview preview{{grid, view, scan, flags, events}, area};
};

TEST_F(PreviewWindowTest, OpensMaximisedAndBlackWithThePixelRectangle) {
  flags.havedata = false;  // no refit to change the rectangle
  open();
  ASSERT_NE(preview.window(), nullptr);
  EXPECT_EQ(frame()->windowTitle(), "Scan Preview");
  EXPECT_TRUE(frame()->isMaximized());
  EXPECT_EQ(preview.image().size(), client());
  EXPECT_EQ(yellowPixels(preview.image()), 0);
  EXPECT_EQ(preview.window()->grab().toImage().pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 0);
  EXPECT_EQ(view.width, client().width());
  EXPECT_EQ(view.height, client().height());
}

// Seen from above at 1000 pixels a unit, the sample of column j, row i lies
// at pixel (50 + 100 j, 150 - 100 i).
TEST_F(PreviewWindowTest, EachSampleIsAYellowDotAtItsProjectedPixel) {
  grid.at(1, 0) = 8000.0f;   // drawn
  grid.at(2, 1) = 8000.01f;  // no reading: not drawn, and kept
  grid.at(0, 1) = 0.02f;     // a height has no effect seen from above
  open();
  view.viewturn = 0;
  view.viewtilt = kPi / 2;
  view.left = -0.05f;
  view.top = -0.15f;
  view.width = client().width() / 1000.0f;
  view.height = client().height() / 1000.0f;
  preview.requestredraw();
  QTest::qWait(350);
  const QImage& image = preview.image();
  const QPoint drawn[] = {{50, 150}, {150, 150}, {250, 150}, {50, 50}, {150, 50}};
  for (QPoint p : drawn) EXPECT_EQ(image.pixel(p), kYellow) << p.x() << "," << p.y();
  EXPECT_NE(image.pixel(250, 50), kYellow);
  EXPECT_EQ(yellowPixels(image), 5);
  EXPECT_EQ(grid.at(2, 1), 8000.01f);
  // What the window shows is the picture.
  EXPECT_EQ(preview.window()->grab().toImage().pixel(150, 50), kYellow);
}

TEST_F(PreviewWindowTest, AGridWithoutReadingsDrawsNothingAndKeepsItsMarkers) {
  makeGrid(4, 5, 10000.0f);
  open();
  preview.requestredraw();
  QTest::qWait(350);
  EXPECT_EQ(yellowPixels(preview.image()), 0);
  for (float z : grid.z) EXPECT_EQ(z, 10000.0f);
}

TEST_F(PreviewWindowTest, ShowingAgainRepaintsWithoutARedraw) {
  open();
  const int runs = events.runs;
  const QImage before = preview.image();
  EXPECT_GT(yellowPixels(before), 0);
  preview.show();
  QTest::qWait(350);
  EXPECT_EQ(events.runs, runs);
  EXPECT_EQ(preview.image(), before);
}

// A pass lets events run once before the first row and once after each row.
TEST_F(PreviewWindowTest, TwoResizesWithin200MsMakeOneRedraw) {
  open();
  events.runs = 0;
  main.resize(700, 500);
  QCoreApplication::processEvents();
  main.resize(760, 560);
  QCoreApplication::processEvents();
  QTest::qWait(400);
  EXPECT_EQ(events.runs, 1 + grid.gridrows);
  EXPECT_EQ(preview.image().size(), client());

  events.runs = 0;
  main.resize(700, 500);
  QTest::qWait(300);
  main.resize(760, 560);
  QTest::qWait(400);
  EXPECT_EQ(events.runs, 2 * (1 + grid.gridrows));
}

TEST_F(PreviewWindowTest, ClosingDuringARedrawEndsItAndTheNextUseStartsAnother) {
  makeGrid(40, 10, 0.0f);
  open();
  events.runs = 0;
  events.actionAt = 5;
  events.action = [&] { frame()->close(); };
  preview.isometric();
  QTest::qWait(350);
  EXPECT_EQ(events.runs, 5);  // the pass ended at the row boundary after closing
  EXPECT_EQ(preview.window(), nullptr);
  EXPECT_FALSE(preview.redraw().redrawbusy());
  EXPECT_FALSE(flags.stopredraw);

  // The next use makes the window again, with the same angles, and draws it all.
  events.runs = 0;
  events.action = nullptr;
  preview.requestredraw();
  ASSERT_NE(preview.window(), nullptr);
  EXPECT_TRUE(frame()->isMaximized());
  EXPECT_EQ(view.width, client().width());  // the pixel rectangle, until the refit
  QTest::qWait(350);
  EXPECT_EQ(events.runs, 1 + grid.gridrows);
  EXPECT_FALSE(preview.redraw().redrawbusy());
  EXPECT_NEAR(view.viewturn, -kPi / 4, 1e-12);
  EXPECT_NEAR(view.viewtilt, kPi / 4, 1e-12);
  EXPECT_GT(yellowPixels(preview.image()), 0);
}

// Pixels where what the window shows differs from the picture.
int shownOverPicture(PreviewWindow* window, const QImage& picture) {
  const QImage shown = window->grab().toImage().convertToFormat(picture.format());
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += shown.pixel(x, y) != picture.pixel(x, y);
  return n;
}

TEST_F(PreviewWindowTest, ALeftDragShowsTheOutlineAndPansOnRelease) {
  open();
  pixelView();
  PaintCounter counter;
  preview.window()->installEventFilter(&counter);
  const QImage before = preview.image();
  // An outline of some size at one unit a pixel (only the outline reads them).
  grid.gridxsize = 100;
  grid.gridysize = 40;
  QTest::mousePress(preview.window(), Qt::LeftButton, {}, QPoint(100, 50));
  moveWith(Qt::LeftButton, QPoint(120, 55));
  EXPECT_EQ(counter.paints, 1);  // shown at once
  // The outline stays on screen until the pointer moves on, drawn over the
  // picture and not into it.
  const int outline = shownOverPicture(preview.window(), before);
  EXPECT_GT(outline, 150);
  EXPECT_EQ(preview.image(), before);
  moveWith(Qt::LeftButton | Qt::RightButton, QPoint(125, 58));
  EXPECT_EQ(shownOverPicture(preview.window(), before), 0) << "both buttons: no outline";
  moveWith(Qt::LeftButton, QPoint(125, 58));
  EXPECT_GT(shownOverPicture(preview.window(), before), 150) << "shown again";
  EXPECT_EQ(view.left, 0);

  events.runs = 0;
  QTest::mouseRelease(preview.window(), Qt::LeftButton, {}, QPoint(130, 60));
  EXPECT_EQ(shownOverPicture(preview.window(), before), 0) << "the release takes it away";
  EXPECT_EQ(view.left, -30);
  EXPECT_EQ(view.top, -10);
  const float width = view.width;
  QTest::qWait(350);
  EXPECT_EQ(events.runs, 1 + grid.gridrows);  // redrawn
  EXPECT_EQ(view.width, width);               // without a refit
  EXPECT_EQ(view.left, -30);
}

// The wheel zooms about the pointer: the point under it stays under it.
TEST_F(PreviewWindowTest, TheWheelZoomsAboutThePointer) {
  open();
  pixelView();
  const QPointF at(200, 150);
  const ViewState start = view;
  const auto under = [&] {
    const ViewMapping mapping(view, client().width(), client().height());
    return mapping.point(at.x(), at.y());
  };
  const ViewPoint before = under();
  for (int delta : {120, -240}) {
    QWheelEvent wheel(at, preview.window()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview.window(), &wheel);
    EXPECT_NEAR(under().x, before.x, 1e-3) << delta;
    EXPECT_NEAR(under().y, before.y, 1e-3) << delta;
  }
  EXPECT_NEAR(view.width, start.width * 1.1, 1e-3);  // in one notch, out two
  EXPECT_NEAR(view.height, start.height * 1.1, 1e-3);
  EXPECT_FALSE(preview.redraw().redrawpending()) << "a redraw without a refit";
}

TEST_F(PreviewWindowTest, KeysTurnPanAndZoom) {
  open();
  pixelView();
  const float width = view.width;
  QTest::keyClick(preview.window(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_NEAR(view.left, -0.1 * width, 1e-3);
  QTest::keyClick(preview.window(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(preview.redraw().redrawpending());  // Ctrl+F does nothing
  const double turn = view.viewturn;
  QTest::keyClick(preview.window(), Qt::Key_Right);
  EXPECT_NEAR(view.viewturn, turn + kPi / 64, 1e-12);
  QTest::keyClick(preview.window(), Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_NEAR(view.width, width / 1.1, 1e-2);
  QTest::keyClick(preview.window(), Qt::Key_Minus);
  EXPECT_NEAR(view.width, width, 1e-2);
  // "+" typed as Shift+= zooms in as well; Ctrl with it does not.
  QTest::keyClick(preview.window(), Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_NEAR(view.width, width / 1.1, 1e-2);
  QTest::keyClick(preview.window(), Qt::Key_Plus, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_NEAR(view.width, width / 1.1, 1e-2);
  QTest::keyClick(preview.window(), Qt::Key_Minus);
  EXPECT_NEAR(view.width, width, 1e-2);
  QTest::keyClick(preview.window(), Qt::Key_F);
  EXPECT_TRUE(preview.redraw().redrawpending());
  QTest::qWait(350);
  EXPECT_LT(view.width, 1);  // fitted to the 0.2 x 0.1 area
}

TEST_F(PreviewWindowTest, ARestoredWindowSnapsTo2000TwipsEachWay) {
  open();
  frame()->showNormal();
  frame()->resize(60, 40);
  QCoreApplication::processEvents();
  EXPECT_GE(frame()->width(), 134);
  EXPECT_GE(frame()->height(), 134);
  frame()->resize(300, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame()->size(), QSize(300, 200));
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ManualRedrawTimer.h"
#include "RecordingSurface.h"
#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "platform/EventPump.h"
#include "preview/PreviewNavigator.h"
#include "preview/RedrawScheduler.h"
#include "scan/ScanState.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

class NavigatorTest : public ::testing::Test {
 protected:
  NavigatorTest() {
    grid.gridxsize = 2;
    grid.gridysize = 1;
    // Straight above, a view twice as wide as high.
    view.viewturn = 0;
    view.viewtilt = kPi / 2;
    view.left = 0;
    view.top = 0;
    view.width = 200;
    view.height = 100;
  }

  // A redraw was asked for (the delay started) and whether with a refit.
  void expectRequest(int redraws, bool refit) {
    EXPECT_EQ(timer.starts, redraws);
    EXPECT_EQ(redraw.redrawpending(), refit);
  }

  HeightGrid grid;
  ViewState view;
  ScanState scan;
  AppFlags flags;
  test::RecordingSurface surface;
  NoEvents events;
  test::ManualRedrawTimer timer;
  RedrawScheduler redraw{grid, view, scan, flags, surface, events, timer};
  PreviewNavigator nav{view, grid, redraw};
};

TEST_F(NavigatorTest, ALeftDragPansTheViewOnRelease) {
  nav.press(100, 50, 1);
  const auto outline = nav.move(130, 60, 1);
  EXPECT_EQ(view.left, 0);  // nothing changes before the release
  ASSERT_TRUE(outline);
  // The scan area's corners seen from above, shifted by the drag.
  const ViewPoint expected[4] = {{30, 10}, {30, 9}, {32, 9}, {32, 10}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR((*outline)[k].x, expected[k].x, 1e-9) << k;
    EXPECT_NEAR((*outline)[k].y, expected[k].y, 1e-9) << k;
  }
  nav.release(130, 60, 1);
  EXPECT_EQ(view.left, -30);
  EXPECT_EQ(view.top, -10);
  expectRequest(1, false);
  EXPECT_EQ(nav.dragbutton(), 0);
  EXPECT_EQ(nav.dragx(), 0);
}

TEST_F(NavigatorTest, PressesThatChangeNothing) {
  struct Case {
    const char* name;
    float px, py;  // the press
    int button;
    float rx, ry;  // the release
    int releaseButton;
  };
  const Case cases[] = {
      {"release where pressed", 100, 50, 1, 100, 50, 1},
      {"press at the origin counts as none", 0, 0, 1, 30, 10, 1},
      {"right press, left release", 100, 50, 2, 130, 60, 1},
      {"middle button", 100, 50, 4, 130, 60, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewState before = view;
    nav.press(c.px, c.py, c.button);
    nav.release(c.rx, c.ry, c.releaseButton);
    EXPECT_EQ(view.left, before.left);
    EXPECT_EQ(view.top, before.top);
    EXPECT_EQ(view.viewturn, before.viewturn);
    EXPECT_EQ(view.viewtilt, before.viewtilt);
    expectRequest(0, false);
    EXPECT_EQ(nav.dragbutton(), 0);
  }
}

TEST_F(NavigatorTest, TheOutlineShowsOnlyForADragWithThePressedButtonAlone) {
  nav.press(100, 50, 1);
  EXPECT_TRUE(nav.move(110, 50, 1));
  EXPECT_FALSE(nav.move(110, 50, 1 | 2));  // both buttons
  EXPECT_FALSE(nav.move(110, 50, 2));      // not the pressed one
  nav.release(110, 50, 1);
  EXPECT_FALSE(nav.move(120, 50, 1));  // no press any more
}

// In a view twice as wide as high, half the height straight down: the
// outline tilts by the width (pi/8), the release by the height (pi/4).
TEST_F(NavigatorTest, ARightDragTiltsTheOutlineByTheWidthAndTheViewByTheHeight) {
  view.viewtilt = kPi / 4;
  nav.press(100, 25, 2);
  const auto outline = nav.move(100, 75, 2);
  ASSERT_TRUE(outline);
  // From above with no turn, the far corner (0, Y = 1) lies at -sin(tilt).
  EXPECT_NEAR((*outline)[1].y, -std::sin(kPi / 4 + kPi / 8), 1e-6);
  EXPECT_NEAR((*outline)[2].x, 2, 1e-9);
  EXPECT_EQ(view.viewtilt, kPi / 4);  // the drag leaves the angles as they were
  nav.release(100, 75, 2);
  EXPECT_NEAR(view.viewtilt, kPi / 2, 1e-6);
  EXPECT_EQ(view.viewturn, 0);
  expectRequest(1, false);
}

TEST_F(NavigatorTest, ARightDragAcrossTheWholeWidthTurnsAQuarter) {
  nav.press(1, 50, 2);
  nav.release(201, 50, 2);
  EXPECT_NEAR(view.viewturn, kPi / 2, 1e-9);
  expectRequest(1, false);
}

TEST_F(NavigatorTest, ZoomInThenOutGivesBackTheRectangle) {
  view.left = -0.2f;
  view.top = -1.1f;
  view.width = 2.4f;
  view.height = 1.2f;
  nav.zoomIn();
  EXPECT_NEAR(view.width, 2.4 / 1.1, 1e-6);
  EXPECT_NEAR(view.left + view.width / 2, 1.0, 1e-6);  // about the centre
  EXPECT_NEAR(view.top + view.height / 2, -0.5, 1e-6);
  nav.zoomOut();
  EXPECT_NEAR(view.left, -0.2, 1e-6);
  EXPECT_NEAR(view.top, -1.1, 1e-6);
  EXPECT_NEAR(view.width, 2.4, 1e-6);
  EXPECT_NEAR(view.height, 1.2, 1e-6);
  expectRequest(2, false);
}

TEST_F(NavigatorTest, TheKeyTable) {
  struct Case {
    Key key;
    bool modifier;
    double turn, tilt;  // changes of the angles
    float left, top;    // the rectangle afterwards (200 x 100 at 0, 0)
    float width;
    int redraws;
    bool refit;
  };
  const double t = kPi / 64, u = kPi / 32;
  const Case cases[] = {
      {Key::Left, false, -t, 0, 0, 0, 200, 1, false},
      {Key::Right, false, t, 0, 0, 0, 200, 1, false},
      {Key::Up, false, 0, u, 0, 0, 200, 1, false},
      {Key::Down, false, 0, -u, 0, 0, 200, 1, false},
      {Key::Left, true, 0, 0, -20, 0, 200, 1, false},
      {Key::Right, true, 0, 0, 20, 0, 200, 1, false},
      {Key::Up, true, 0, 0, 0, -10, 200, 1, false},
      {Key::Down, true, 0, 0, 0, 10, 200, 1, false},
      {Key::Plus, false, 0, 0, 9.0909f, 4.5455f, 181.818f, 1, false},
      {Key::Minus, false, 0, 0, -10, -5, 220, 1, false},
      {Key::F, false, 0, 0, 0, 0, 200, 1, true},
      {Key::F, true, 0, 0, 0, 0, 200, 0, false},
      {Key::I, true, 0, 0, 0, 0, 200, 0, false},
      {Key::Plus, true, 0, 0, 0, 0, 200, 0, false},
      {Key::Minus, true, 0, 0, 0, 0, 200, 0, false},
      {Key::Other, false, 0, 0, 0, 0, 200, 0, false},
      {Key::Other, true, 0, 0, 0, 0, 200, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " modifier " << c.modifier);
    ViewState fresh;
    fresh.viewturn = 0;
    fresh.viewtilt = kPi / 2;
    fresh.width = 200;
    fresh.height = 100;
    fresh.zoomfactor = 2;
    fresh.panx = 1;
    fresh.pany = 1;
    view = fresh;
    HeightGrid g;  // no scan area: a refit request is all a Zoom Fit leaves behind
    test::ManualRedrawTimer tm;
    RedrawScheduler r(g, view, scan, flags, surface, events, tm);
    PreviewNavigator n(view, g, r);
    n.key(c.key, c.modifier);
    EXPECT_NEAR(view.viewturn, c.turn, 1e-12);
    EXPECT_NEAR(view.viewtilt - kPi / 2, c.tilt, 1e-12);
    EXPECT_NEAR(view.left, c.left, 1e-3);
    EXPECT_NEAR(view.top, c.top, 1e-3);
    EXPECT_NEAR(view.width, c.width, 1e-3);
    EXPECT_EQ(tm.starts, c.redraws);
    EXPECT_EQ(r.redrawpending(), c.refit);
    // Only Zoom Fit resets the fit parameters.
    EXPECT_EQ(view.zoomfactor, c.refit ? 1 : 2);
    EXPECT_EQ(view.panx, c.refit ? 0 : 1);
    EXPECT_EQ(view.pany, c.refit ? 0 : 1);
  }
}

TEST_F(NavigatorTest, IsometricFromTheStartAnglesKeepsTheRectangle) {
  ViewState start;  // the start-up angles, -33.75 and 33.75 degrees
  start.width = 200;
  start.height = 100;
  view = start;
  EXPECT_NEAR(view.viewturn * 180 / kPi, -33.75, 1e-9);
  EXPECT_NEAR(view.viewtilt * 180 / kPi, 33.75, 1e-9);
  nav.key(Key::I, false);
  EXPECT_NEAR(view.viewturn * 180 / kPi, -45, 1e-9);
  EXPECT_NEAR(view.viewtilt * 180 / kPi, 45, 1e-9);
  EXPECT_EQ(view.width, 200);
  EXPECT_EQ(view.left, 0);
  expectRequest(1, false);
}

// Plus and minus go by the character the keys type: whatever types "+" zooms
// in unless Ctrl or Alt is held; other keys keep the table above.
TEST_F(NavigatorTest, PlusAndMinusGoByTheCharacterTyped) {
  struct Case {
    const char* what;
    PreviewKeyPress press;
    float width;  // afterwards, from 200
  };
  const Case cases[] = {
      {"Shift+= types +", {Key::Plus, true, false, '+'}, 181.818f},
      {"= alone", {Key::Plus, false, false, '='}, 181.818f},
      {"keypad +", {Key::Plus, false, false, '+'}, 181.818f},
      {"a layout's own + key", {Key::Other, true, false, '+'}, 181.818f},
      {"Shift+- types _", {Key::Minus, true, false, '_'}, 200},
      {"- alone", {Key::Minus, false, false, '-'}, 220},
      {"Ctrl with +", {Key::Plus, true, true, '+'}, 200},
      {"Alt with -", {Key::Minus, false, true, '-'}, 200},
      {"Shift+F", {Key::F, true, false, 'F'}, 200},
  };
  for (const Case& c : cases) {
    view.left = 0;
    view.top = 0;
    view.width = 200;
    view.height = 100;
    nav.key(c.press);
    EXPECT_NEAR(view.width, c.width, 1e-3) << c.what;
  }
  EXPECT_FALSE(redraw.redrawpending()) << "no refit";
}

// The wheel zooms about the pointer by 1.1 a notch: the pointer's point keeps
// its place in the window, in or out, whole notches or parts of one.
TEST_F(NavigatorTest, TheWheelZoomsAboutThePointer) {
  struct Case {
    float x, y;  // the pointer, view units
    double notches;
    float width;  // afterwards, from 200
  };
  const Case cases[] = {
      {50, 25, 1, 181.818f}, {50, 25, -1, 220}, {150, 80, 2, 165.289f},
      {0, 0, 0.5, 190.693f}, {120, 40, 0, 200},
  };
  int redraws = 0;
  for (const Case& c : cases) {
    view.left = 10;
    view.top = -20;
    view.width = 200;
    view.height = 100;
    const double fx = (c.x - 10) / 200.0, fy = (c.y + 20) / 100.0;  // where in the window
    nav.wheel(c.x, c.y, c.notches);
    EXPECT_NEAR(view.width, c.width, 1e-3) << c.notches;
    EXPECT_NEAR(view.height * 2, view.width, 1e-3) << "proportions kept";
    EXPECT_NEAR((c.x - view.left) / view.width, fx, 1e-6) << c.notches;
    EXPECT_NEAR((c.y - view.top) / view.height, fy, 1e-6) << c.notches;
    if (c.notches != 0) ++redraws;
    EXPECT_EQ(timer.starts, redraws) << "a redraw without a refit";
  }
  EXPECT_FALSE(redraw.redrawpending());
}

TEST_F(NavigatorTest, ARestoredWindowIsAtLeast2000TwipsEachWay) {
  struct Case {
    WindowSize size;
    bool normal;
    WindowSize after;
  };
  // 2000 twips are 133.3 pixels: 134 whole pixels reach them.
  const Case cases[] = {
      {{100, 50}, true, {134, 134}},
      {{133, 500}, true, {134, 500}},
      {{600, 134}, true, {600, 134}},
      {{100, 50}, false, {100, 50}},
  };
  int requests = 0;
  for (const Case& c : cases) {
    const WindowSize s = nav.resized(c.size, c.normal);
    EXPECT_EQ(s.width, c.after.width) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(s.height, c.after.height) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(timer.starts, ++requests);  // every resize asks for a refit
    EXPECT_TRUE(redraw.redrawpending());
  }
}

}  // namespace
}  // namespace qv

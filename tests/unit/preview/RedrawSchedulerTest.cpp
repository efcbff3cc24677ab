#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ManualRedrawTimer.h"
#include "RecordingSurface.h"
#include "ScriptedEventPump.h"
#include "VirtualClock.h"
#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "preview/RedrawScheduler.h"
#include "preview/ViewState.h"
#include "scan/ScanState.h"

namespace qv {
namespace {

using Steps = std::vector<std::string>;

// Notes each event run among the surface's steps, then runs the script.
class LoggedEvents final : public EventPump {
 public:
  LoggedEvents(Steps& steps, test::ScriptedEventPump& script) : steps_(steps), script_(script) {}
  void runPending() override {
    steps_.push_back("events");
    script_.runPending();
  }

 private:
  Steps& steps_;
  test::ScriptedEventPump& script_;
};

// A pass over `rows` rows of `dots` dots each.
Steps pass(int rows, int dots) {
  Steps s{"erase", "present", "events"};
  for (int r = 0; r < rows; ++r) {
    if (dots > 0) s.push_back("dots " + std::to_string(dots));
    s.insert(s.end(), {"present", "events"});
  }
  return s;
}

Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RedrawTest : public ::testing::Test {
 protected:
  RedrawTest() {
    // 3 rows of 2 columns, seen from straight above.
    grid.gridrows = 3;
    grid.gridsamples = 2;
    grid.gridxres = 0.1;
    grid.gridyres = 0.2;
    grid.gridxsize = 0.2;
    grid.gridysize = 0.6;
    grid.allocate();
    view.viewturn = 0;
    view.viewtilt = std::numbers::pi / 2;
    view.width = 100;
    view.height = 50;
    flags.havedata = true;
  }

  test::VirtualClock clock;
  test::ScriptedEventPump script{clock};
  test::RecordingSurface surface;
  LoggedEvents events{surface.steps, script};
  test::ManualRedrawTimer timer;
  HeightGrid grid;
  ViewState view;
  ScanState scan;
  AppFlags flags;
  RedrawScheduler redraw{grid, view, scan, flags, surface, events, timer};
};

TEST_F(RedrawTest, RequestsBeforeTheTimerFiresMakeOnePass) {
  // The delay the form's timer waits before the pass.
  EXPECT_EQ(RedrawScheduler::kDelayMs, 200);
  redraw.requestredraw();
  redraw.requestredraw();
  EXPECT_TRUE(timer.running);
  EXPECT_TRUE(surface.steps.empty());  // nothing before the delay
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(3, 2));
  EXPECT_FALSE(timer.running);
  EXPECT_FALSE(redraw.redrawbusy());
  // The dots of row 1 sit one row spacing further up than those of row 0.
  ASSERT_EQ(surface.dots.size(), 6u);
  EXPECT_NEAR(surface.dots[1].x, 0.1, 1e-12);
  EXPECT_NEAR(surface.dots[2].y, -0.2, 1e-12);
}

TEST_F(RedrawTest, ARefitFitsTheViewThenDraws) {
  redraw.requestrefit();
  EXPECT_TRUE(redraw.redrawpending());
  EXPECT_TRUE(timer.running);
  redraw.tick();
  EXPECT_EQ(surface.steps, Steps{"erase"} + pass(3, 2));  // the fit clears the window
  EXPECT_FALSE(redraw.redrawpending());
  // The 0.2 x 0.6 area seen from above in a window twice as wide as high: by
  // width alone (0.24 wide, 0.12 high) a fifth of it would show; the
  // rectangle grows to its 0.72 of height with the margin, centred across.
  EXPECT_NEAR(view.height, 0.72, 1e-6);
  EXPECT_NEAR(view.width, 1.44, 1e-6);  // the window's proportions stay
  EXPECT_NEAR(view.left, 0.1 - 0.72, 1e-6);
  EXPECT_NEAR(view.top, -0.66, 1e-6);
}

TEST_F(RedrawTest, ARedrawAfterARefitRequestDropsTheRefit) {
  redraw.requestrefit();
  redraw.requestredraw();
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(3, 2));
  EXPECT_EQ(view.width, 100);
}

TEST_F(RedrawTest, NothingIsDrawnWithoutAScanOrData) {
  flags.havedata = false;
  redraw.requestrefit();
  redraw.tick();
  EXPECT_TRUE(surface.steps.empty());
  EXPECT_EQ(view.width, 100);  // no fit either
  EXPECT_FALSE(redraw.redrawbusy());

  redraw.requestredraw();
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(0, 0));
  EXPECT_FALSE(redraw.redrawbusy());
}

TEST_F(RedrawTest, WhileScanningOnlyTheFilledRowsAndColumnsAreDrawn) {
  flags.havedata = false;
  flags.scanning = true;
  scan.lastrow = 1;
  scan.lastcol = 0;
  redraw.requestredraw();
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(2, 1));

  // Before the first row is stored there is nothing to draw.
  surface.steps.clear();
  scan.lastrow = -1;
  scan.lastcol = -1;
  redraw.requestredraw();
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(0, 0));
}

// What arrives while events run after row 0 (the second event run of the
// pass) is read at that row boundary: a refit first, then a restart, then a
// stop.
TEST_F(RedrawTest, RequestsDuringAPassAreReadAtTheNextRowBoundary) {
  const Steps firstRow = pass(1, 2);
  struct Case {
    const char* name;
    std::function<void(RedrawScheduler&, AppFlags&)> during;
    Steps after;  // the steps that follow the first row
    bool view_fitted;
  };
  const Case cases[] = {
      {"redraw", [](RedrawScheduler& r, AppFlags&) { r.requestredraw(); }, pass(3, 2), false},
      {"refit", [](RedrawScheduler& r, AppFlags&) { r.requestrefit(); },
       Steps{"erase"} + pass(3, 2), true},
      {"stop", [](RedrawScheduler&, AppFlags& f) { f.stopredraw = true; }, {}, false},
      {"refit without data",
       [](RedrawScheduler& r, AppFlags& f) {
         f.havedata = false;
         r.requestrefit();
       },
       {},
       false},
      // The refit wins and starts a pass; the restart still set restarts it
      // at its first check, where the stop still set ends it.
      {"all three",
       [](RedrawScheduler& r, AppFlags& f) {
         r.requestrefit();
         r.requestredraw();
         f.stopredraw = true;
       },
       Steps{"erase"} + pass(0, 0) + pass(0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedEventPump fresh(clock);
    LoggedEvents logged(surface.steps, fresh);
    RedrawScheduler r(grid, view, scan, flags, surface, logged, timer);
    flags = AppFlags{};
    flags.havedata = true;
    view.width = 100;
    surface.steps.clear();
    timer.starts = 0;
    fresh.atRun(2, [&] {
      c.during(r, flags);
      EXPECT_EQ(timer.starts, 0);  // a request while busy only sets a flag
    });
    r.requestredraw();
    timer.starts = 0;
    r.tick();
    EXPECT_EQ(surface.steps, firstRow + c.after);
    EXPECT_FALSE(r.redrawbusy());
    EXPECT_FALSE(r.redrawpending());
    EXPECT_FALSE(r.redrawrestart());
    EXPECT_FALSE(flags.stopredraw);
    EXPECT_EQ(view.width != 100, c.view_fitted);
  }
}

TEST_F(RedrawTest, AfterAStopTheNextRequestStartsAFreshPass) {
  script.atRun(2, [&] { flags.stopredraw = true; });
  redraw.requestredraw();
  redraw.tick();
  EXPECT_FALSE(redraw.redrawbusy());
  surface.steps.clear();
  timer.starts = 0;
  redraw.requestredraw();
  EXPECT_EQ(timer.starts, 1);
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(3, 2));
}

TEST_F(RedrawTest, InvalidHeightsAreNotDrawnAndKeepTheirMarkers) {
  // 8000 is a height; anything above marks a sample without a reading.
  const float rows[3][2] = {{8000.0f, 8000.01f}, {10000.0f, 10001.5f}, {-3.0f, 0.0f}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) grid.at(j, i) = rows[i][j];
  const std::vector<float> before = grid.z;
  redraw.requestredraw();
  redraw.tick();
  EXPECT_EQ(surface.steps, (Steps{"erase", "present", "events", "dots 1", "present", "events",
                                  "present", "events", "dots 2", "present", "events"}));
  EXPECT_EQ(grid.z, before);
}

TEST_F(RedrawTest, AGridReplacedDuringAPassIsNotReadBeyondItsEnd) {
  script.atRun(2, [&] {
    grid.gridrows = 1;
    grid.allocate();
  });
  redraw.requestredraw();
  redraw.tick();
  EXPECT_EQ(surface.steps, pass(1, 2));
  EXPECT_FALSE(redraw.redrawbusy());
}

}  // namespace
}  // namespace qv

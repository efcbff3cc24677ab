// Home, Zero and Goto through their menus, and coordinate entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "JogFixture.h"
#include "text/NumberText.h"

namespace qv::test {
namespace {

class JogCommandsTest : public JogFixture {};

TEST_F(JogCommandsTest, ZeroZTakesTheReferenceOnlyFromAValidReading) {
  struct Case {
    bool probe;
    bool referenced;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.probe);
    view = FakeView{};
    open();
    jog->newscan.newscanjog = true;
    jog->rig.probe.probeok = c.probe;
    EXPECT_TRUE(controller->readouts().probeDisplay().warning);
    // The rig's operator is told which message box to expect before the click, and only in the
    // case where no reference can be taken.
    if (!c.referenced) jog->rig.op.expect(JogCommands::kNoReference);
    view.choices = {JogMenuItem::ZeroZ};
    controller->commands().click(JogPanel::kZero);
    const ProbeDisplay d = controller->readouts().probeDisplay();
    EXPECT_TRUE(jog->rig.axes.zeroed[2]);
    EXPECT_EQ(jog->rig.zero.zaxiszeroed, c.referenced);
    EXPECT_EQ(d.warning, !c.referenced);
    EXPECT_EQ(d.readout.text, c.probe ? d.readout.text : "???");
    if (c.referenced) {
      // The stored reference is the value the readout showed at the moment of zeroing.
      EXPECT_DOUBLE_EQ(jog->rig.zero.zeroreading, val(d.readout.text));
    }
    EXPECT_FALSE(controller->panel().statusBold());
  }
}

// After moves on three axes, Zero ALL brings all four position texts to 0.0000. Only the Zero menu
// is shown, and command 0 is enabled again once the command ends.
TEST_F(JogCommandsTest, ZeroAllMakesTheReadoutsZero) {
  open();
  jog->moveTo(0, 0.3);
  jog->moveTo(1, 0.7);
  jog->moveTo(2, -0.2);
  view.choices = {JogMenuItem::ZeroAll};
  // A probe reading is taken before the click, as zeroAllAt does.
  controller->readouts().probeDisplay();
  controller->commands().click(JogPanel::kZero);
  const auto t = controller->readouts().positionTexts();
  EXPECT_EQ(t[0], "0.0000");
  EXPECT_EQ(t[1], "0.0000");
  EXPECT_EQ(t[2], "0.0000");
  EXPECT_EQ(t[3], "0.0000");
  EXPECT_EQ(view.menus, std::vector<JogMenu>{JogMenu::Zero});
  EXPECT_TRUE(controller->panel().commandEnabled(0));
}

// Each Zero item zeroes its own axes where the machine stands; on a homed
// machine whose axes are all zeroed, each one writes recovery.dat again.
TEST_F(JogCommandsTest, EachZeroItemZeroesItsAxesAndWritesTheRecoveryFile) {
  struct Case {
    JogMenuItem item;
    std::array<bool, 3> zeroes;  // machine axes 0, 1, 2
  };
  const Case cases[] = {
      {JogMenuItem::ZeroX, {false, true, false}},
      {JogMenuItem::ZeroY, {true, false, false}},
      {JogMenuItem::ZeroZ, {false, false, true}},
      {JogMenuItem::ZeroAll, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.item));
    view = FakeView{};
    open();
    // Without a reading the Z reference is not taken; the zeros are.
    jog->rig.probe.probeok = false;
    controller->readouts().probeDisplay();
    // The choices are consumed in menu order: HomeAll answers the Home menu, then ZeroAll answers
    // the Zero menu. This leaves a homed machine with every axis zeroed.
    view.choices = {JogMenuItem::HomeAll, JogMenuItem::ZeroAll};
    controller->commands().click(JogPanel::kHome);
    jog->rig.op.expect(JogCommands::kNoReference);
    controller->commands().click(JogPanel::kZero);
    const auto recovery = jog->rig.folder / "recovery.dat";
    ASSERT_TRUE(std::filesystem::exists(recovery));
    // The file is removed so that the check at the end shows it was written again by the item
    // under test.
    std::filesystem::remove(recovery);

    const std::array<double, 3> spot{0.3, 0.7, -0.2};
    // The moves are made relative to where homing left each axis, so the offsets in spot are also
    // the work positions before zeroing.
    for (int n = 0; n < 3; ++n) jog->moveTo(n, jog->rig.servo->motion.getposition(n) + spot[n]);
    view.choices = {c.item};
    // Only ZeroZ and ZeroAll touch Z. With the probe off, only those two raise the no-reference
    // message.
    if (c.zeroes[2]) jog->rig.op.expect(JogCommands::kNoReference);
    controller->commands().click(JogPanel::kZero);
    jog->rig.op.verifyDone();
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE(n);
      // ZeroX zeroes machine axis 1 and ZeroY zeroes axis 0, because X is axis 1 and Y is axis 0.
      // Axes that are not zeroed keep their offset.
      EXPECT_NEAR(jog->work(n), c.zeroes[n] ? 0 : spot[n], 1e-6);
    }
    EXPECT_TRUE(std::filesystem::exists(recovery));
  }
}

// Zeroing before the axes were homed writes no recovery file.
TEST_F(JogCommandsTest, ZeroingAnUnhomedMachineWritesNoRecoveryFile) {
  open();
  // The axes are zeroed without homing first. The zeros still take, but no recovery.dat may
  // appear.
  zeroAllAt(0);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(jog->rig.axes.zeroed[n]) << n;
  EXPECT_FALSE(std::filesystem::exists(jog->rig.folder / "recovery.dat"));
}

TEST_F(JogCommandsTest, HomeAllHomesZThenXThenY) {
  open();
  std::vector<int> order;
  std::array<double, 3> start{};
  for (int n = 0; n < 3; ++n) start[n] = jog->rig.machine.axisInches(n);
  // The hook runs each time events run. It records an axis the first time it has left its start by
  // more than 0.01, so order lists the axes in the order they began to move.
  jog->rig.events.hooks.push_back([&] {
    for (int n = 0; n < 3; ++n)
      if (std::fabs(jog->rig.machine.axisInches(n) - start[n]) > 0.01 &&
          std::find(order.begin(), order.end(), n) == order.end())
        order.push_back(n);
  });
  view.choices = {JogMenuItem::HomeAll};
  controller->commands().click(JogPanel::kHome);
  // The order 2, 1, 0 means Z first, then X (axis 1), then Y (axis 0).
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(jog->rig.axes.homed[n]) << n;
}

// Positions of X and Z each time events run during Goto origin.
struct Trace {
  std::vector<std::array<double, 3>> samples;
};

TEST_F(JogCommandsTest, GotoOriginMovesZFirstOnlyWhenAtOrBelowWorkZero) {
  struct Case {
    double workZ;
    bool zFirst;
  };
  for (const Case c : {Case{2.5, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.workZ);
    view = FakeView{};
    open();
    // Work Z zero is set at machine Z = -1. The later moveTo(2, -1 + workZ) then puts work Z at
    // workZ: 2.5 is above zero, and -1 is below it.
    zeroAllAt(-1);
    view.choices = {JogMenuItem::GotoZero};
    jog->moveTo(1, 1);
    jog->moveTo(0, -0.5);
    jog->moveTo(2, -1 + c.workZ);
    Trace t;
    jog->rig.events.hooks.push_back([&] {
      t.samples.push_back({jog->work(0), jog->work(1), jog->work(2)});
    });
    controller->commands().click(JogPanel::kGoto);
    ASSERT_FALSE(t.samples.empty());
    // The first leg ends with one of them at zero while the other stands.
    const auto firstZero = std::find_if(t.samples.begin(), t.samples.end(), [&](const auto& s) {
      // The first leg is found by the first sample where the axis that should lead (Z, or X in
      // s[1]) reads zero.
      return std::fabs(c.zFirst ? s[2] : s[1]) < 1e-4;
    });
    ASSERT_NE(firstZero, t.samples.end());
    if (c.zFirst) {
      EXPECT_NEAR((*firstZero)[1], 1, 1e-4);
      EXPECT_NEAR((*firstZero)[0], -0.5, 1e-4);
    } else {
      // With Z above zero, X and Y reach zero together while Z still stands at 2.5.
      EXPECT_NEAR((*firstZero)[2], 2.5, 1e-4);
      EXPECT_NEAR((*firstZero)[0], 0, 1e-4);
    }
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(jog->work(n), 0, 1e-6) << n;
  }
}

TEST_F(JogCommandsTest, AStopEndsTheWholeGotoSequence) {
  open();
  controller->keys().setContinuous(false);
  zeroAllAt(-1);
  view.choices = {JogMenuItem::GotoZero};
  jog->moveTo(1, 1);
  // Z starts below work zero, so Z leads and Escape at 0.05 s lands in the first leg.
  jog->moveTo(2, -2);  // work Z -1: Z goes first
  bool stopped = false;
  jog->after(0.05, [&] {
    controller->keys().keyDown(Key::Escape);
    stopped = true;
    // While the sequence runs, the commands are disabled. They come back on only after the stop
    // has ended the command.
    EXPECT_FALSE(controller->panel().commandEnabled(0)) << "the command still runs";
    EXPECT_FALSE(controller->panel().commandEnabled(JogPanel::kGoto));
  });
  controller->commands().click(JogPanel::kGoto);
  EXPECT_TRUE(stopped);
  EXPECT_NEAR(jog->work(1), 1, 1e-6) << "X and Y never started";
  EXPECT_LT(jog->work(2), -0.01);
  EXPECT_TRUE(controller->panel().commandEnabled(0));
  // The step base follows the machine to where the stop left Z.
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[2], jog->work(2));
}

TEST_F(JogCommandsTest, TypedCoordinatesAreRoundedAndGoneTo) {
  open();
  showBoxes();
  view.choices = {JogMenuItem::GotoPosition};
  jog->after(0.02, [&] {
    EXPECT_TRUE(controller->panel().inEntry());
    EXPECT_TRUE(controller->panel().commandEnabled(JogPanel::kGoto));
    // During entry the arrow keys are not taken as jogs. keyDown returns false so the boxes get
    // them.
    EXPECT_FALSE(controller->keys().keyDown(Key::Left)) << "the arrows edit the boxes";
    view.boxes = {"1.23456", "1.2.3", " 0 "};
    // Box 1 holds "1.2.3", which is not a number. This gives one beep and the entry stays open.
    controller->keys().keyPress('g');  // not a number in Y: a beep, no GO
    EXPECT_TRUE(controller->panel().inEntry());
    view.boxes[1] = "2";
    controller->keys().keyPress('G');
  });
  controller->commands().click(JogPanel::kGoto);
  EXPECT_EQ(jog->rig.op.beeps, 1);
  EXPECT_FALSE(controller->panel().inEntry());
  // Each box is rewritten to four decimals: "1.23456" becomes "1.2346" and " 0 " becomes "0.0000".
  EXPECT_EQ(view.boxes, (std::array<std::string, 3>{"1.2346", "2.0000", "0.0000"}));
  // To the nearest count (20320 a unit).
  EXPECT_NEAR(jog->work(1), 1.2346, 0.5 / 20320);
  // Box 1 is Y, shown reversed, so the typed 2 sends machine axis 0 to -2.
  EXPECT_NEAR(jog->work(0), -2, 1e-9);
  EXPECT_NEAR(jog->work(2), 0, 1e-6);
  EXPECT_EQ(view.closes, 0);
}

// Three ways of cancelling an entry. Each one puts back the texts shown before editing, moves
// nothing, and leaves the dialog open.
TEST_F(JogCommandsTest, ACancelledEntryPutsTheShownTextsBack) {
  struct Case {
    const char* name;
    std::function<void(JogController&)> cancel;
  };
  const Case cases[] = {
      {"C key", [](JogController& c) { c.keys().keyPress('c'); }},
      {"OK captioned Cancel", [](JogController& c) { c.exitjog(); }},
      {"Cancel", [](JogController& c) { c.cancel(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    // newscanjog is set because the last check reads newscancancel, which only the Cancel case is
    // expected to set.
    jog->newscan.newscanjog = true;
    showBoxes();
    const auto shown = view.boxes;
    view.choices = {JogMenuItem::GotoPosition};
    jog->after(0.02, [&] {
      view.boxes = {"5", "6", "7"};
      c.cancel(*controller);
    });
    controller->commands().click(JogPanel::kGoto);
    EXPECT_EQ(view.boxes, shown);
    EXPECT_EQ(view.closes, 0) << "only the entry ends";
    // The typed "5" for X was never gone to.
    EXPECT_EQ(jog->work(1), 0);
    // Cancel leaves its mark on New Scan even so.
    EXPECT_EQ(jog->newscan.newscancancel, std::string(c.name) == "Cancel");
  }
}

}  // namespace
}  // namespace qv::test

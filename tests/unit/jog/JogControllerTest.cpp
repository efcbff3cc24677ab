// The jog dialog's rules on the simulated machine in virtual time, with a
// view that records what the form would be asked to do.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

#include "FaultSwitch.h"
#include "JogRig.h"
#include "jog/JogController.h"
#include "text/NumberText.h"

namespace qv::test {
namespace {

class FakeView final : public JogView {
 public:
  void stateChanged() override { ++changes; }
  void focusSink() override { ++sinks; }
  JogMenuItem chooseFromMenu(JogMenu menu) override {
    menus.push_back(menu);
    if (choices.empty()) return JogMenuItem::None;
    const JogMenuItem item = choices.front();
    choices.pop_front();
    return item;
  }
  std::string positionText(int box) override { return boxes[box]; }
  void setPositionText(int box, const std::string& text) override { boxes[box] = text; }
  void closeDialog() override { ++closes; }

  int changes = 0;
  int sinks = 0;
  int closes = 0;
  std::vector<JogMenu> menus;
  std::deque<JogMenuItem> choices;
  std::array<std::string, 3> boxes;
};

void replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The simulated machine with a motor on the fourth chip, and the scan.cfg
// that names its scale.
sim::MachineSettings machineWithA() {
  sim::MachineSettings m = ScanRig::virtualMachine();
  m.axes[3] = {20320, 0, -5, 5, -4, true};
  return m;
}
void scaleA(std::string& text) {
  replace(text, "M4 Scale=0", "M4 Scale=20320");
}

class Jog : public ::testing::Test {
 protected:
  void open(const std::function<void(std::string&)>& scanCfgEdit = {},
            const sim::MachineSettings& machine = ScanRig::virtualMachine()) {
    // A controller unregisters from its machine's servo: it goes first.
    controller.reset();
    jog = std::make_unique<JogRig>(scanCfgEdit, machine);
    controller = std::make_unique<JogController>(jog->context(), view);
    controller->load();
    controller->activate();
  }
  // Lets the 0.01 s after the last jog pass.
  void later() { jog->rig.machine.pause(0.05); }
  // The position boxes as the form shows them after a tick.
  void showBoxes() {
    const auto t = controller->positionTexts();
    view.boxes = {t[0], t[1], t[2]};
  }
  // Zero ALL through the menu with Z at machine position z, where the probe
  // sees nothing: the axes are zeroed, the Z reference is not taken.
  void zeroAllAt(double z) {
    jog->moveTo(2, z);
    jog->rig.probe.probeok = false;
    controller->probeDisplay();
    jog->rig.op.expect(JogController::kNoReference);
    view.choices.push_front(JogMenuItem::ZeroAll);
    controller->click(JogController::kZero);
  }
  void TearDown() override {
    if (jog) {
      EXPECT_EQ(jog->rig.machine.protocolMisuse(), "");
    }
  }

  FakeView view;
  std::unique_ptr<JogRig> jog;
  std::unique_ptr<JogController> controller;
};

// The form's readout timers run at these periods.
TEST(JogReadouts, PositionsTickEveryTenthAndTheProbeEveryTwentieth) {
  EXPECT_EQ(JogController::kPositionTickMs, 100);
  EXPECT_EQ(JogController::kProbeTickMs, 50);
}

TEST_F(Jog, LoadShowsTheConfiguredValues) {
  open();
  EXPECT_EQ(controller->speedText(), "250.00");
  EXPECT_EQ(controller->stepText(), "0.1000");
  EXPECT_TRUE(controller->continuous());  // control.cfg: JOG CONTINUOUS DEFAULT=Y
  EXPECT_EQ(controller->coarseText(), "10");
  EXPECT_EQ(controller->fineText(), "5");
  EXPECT_EQ(jog->rig.axes.axisnames[0], "Y");
  for (int i = 0; i < JogController::kButtons; ++i) EXPECT_TRUE(controller->commandEnabled(i));
  EXPECT_TRUE(controller->exitEnabled());
  EXPECT_FALSE(jog->rig.op.busy) << "the hourglass goes when the dialog becomes active";
  // Lens 3 of the simulated probe: 40 to 80 mm.
  EXPECT_EQ(controller->lensMinText(), "1.575");
  EXPECT_EQ(controller->lensMaxText(), "3.150");

  // A fine level chosen earlier in the run wins over scan.cfg's.
  jog->newscan.finepowerlevel = 7;
  JogController again(jog->context(), view);
  again.load();
  EXPECT_EQ(again.fineText(), "7");
}

TEST_F(Jog, SpeedAndStepNotchesStopAtTheirLimits) {
  open([](std::string& cfg) { replace(cfg, "M1 Scale=20320", "M1 Scale=2000"); });
  auto& op = jog->rig.op;
  op.expectInput("Enter Jogging Step-Size in units", "1");
  controller->askStep();
  controller->keyDown(JogKey::F1);
  EXPECT_EQ(controller->stepText(), "1.0500");
  controller->keyDown(JogKey::F1);
  EXPECT_EQ(controller->stepText(), "1.1025");
  op.expectInput("Enter Speed in units/minute", "100");
  controller->askSpeed();
  controller->keyDown(JogKey::F3);
  EXPECT_EQ(controller->speedText(), "110.00");

  for (int i = 0; i < 300; ++i) controller->larger();
  EXPECT_EQ(controller->stepText(), "25.0000");
  for (int i = 0; i < 400; ++i) controller->keyDown(JogKey::F2);
  EXPECT_EQ(controller->stepText(), "0.0005");
  for (int i = 0; i < 100; ++i) controller->keyDown(JogKey::F3);
  EXPECT_EQ(controller->speedText(), "600.00");
  for (int i = 0; i < 200; ++i) controller->keyDown(JogKey::F4);
  EXPECT_EQ(controller->speedText(), "0.10");
}

TEST_F(Jog, TypedSpeedAndStepSizeAreBroughtIntoRange) {
  open([](std::string& cfg) { replace(cfg, "M1 Scale=20320", "M1 Scale=2000"); });
  struct Case {
    bool speed;
    std::optional<std::string> answer;
    const char* shown;
  };
  const Case cases[] = {
      {false, "1000", "150.0000"},  // 300000 counts of axis 0
      {false, "-5", "0.0005"},      // one count
      {false, "abc", "0.0005"},     // not a number: 0, raised to the minimum
      {false, "2.5mm", "2.5000"},   // the number at the start
      {false, "", "2.5000"},        // empty: unchanged
      {false, std::nullopt, "2.5000"},
      {true, "1000", "600.00"},
      {true, "-300", "300.00"},
      {true, "0", "0.10"},
      {true, "", "0.10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(cancelled)"));
    if (c.speed) {
      jog->rig.op.expectInput("Enter Speed in units/minute", c.answer);
      controller->askSpeed();
      EXPECT_EQ(controller->speedText(), c.shown);
    } else {
      jog->rig.op.expectInput("Enter Jogging Step-Size in units", c.answer);
      controller->askStep();
      EXPECT_EQ(controller->stepText(), c.shown);
    }
  }
}

TEST_F(Jog, StepLimitsCountInTheFirstPresentAxisWhenAxis0IsAbsent) {
  open([](std::string& cfg) {
    replace(cfg, "M1 Scale=20320", "M1 Scale=0");
    replace(cfg, "M2 Scale=20320", "M2 Scale=4000");
  });
  for (int i = 0; i < 400; ++i) controller->smaller();
  EXPECT_FLOAT_EQ(controller->currentstep(), 1.0f / 4000);
  jog->rig.op.expectInput("Enter Jogging Step-Size in units", "1000");
  controller->askStep();
  EXPECT_EQ(controller->stepText(), "75.0000");
}

TEST_F(Jog, OkWritesTheWorkPositionsToJogPos) {
  open();
  jog->rig.zeroAll();
  jog->moveTo(1, 1.5);
  jog->moveTo(0, -2);
  controller->exitjog();
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(jog->rig.folder.read("jog.pos"), "-2\r\n 1.5\r\n 0\r\n");
  EXPECT_FALSE(jog->newscan.newscancancel);
}

TEST_F(Jog, CancelSetsNewScanCancelAndClearsNewScanJog) {
  open();
  jog->newscan.newscanjog = true;
  controller->cancel();
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(jog->newscan.newscancancel);
  EXPECT_FALSE(jog->newscan.newscanjog);
  EXPECT_TRUE(std::filesystem::exists(jog->rig.folder / "jog.pos"));
}

TEST_F(Jog, AStepMovesOneStepAndDropsRepeatsThatArriveDuringIt) {
  open();
  controller->setContinuous(false);
  int repeats = 0;
  jog->after(0.05, [&] {
    EXPECT_EQ(controller->status(), JogController::kMoving);
    EXPECT_FALSE(controller->commandEnabled(3));
    EXPECT_TRUE(controller->commandEnabled(JogController::kStop));
    for (int i = 0; i < 3; ++i) controller->keyDown(JogKey::Right), ++repeats;
  });
  controller->keyDown(JogKey::Right);
  EXPECT_EQ(repeats, 3);
  EXPECT_NEAR(jog->work(1), 0.1, 1e-6);
  EXPECT_EQ(controller->status(), "");
  EXPECT_TRUE(controller->commandEnabled(3));
  // A key-down right after the step is a repeat left over.
  controller->keyDown(JogKey::Right);
  EXPECT_NEAR(jog->work(1), 0.1, 1e-6);
  later();
  controller->keyDown(JogKey::Up);  // Y+ moves axis 0 towards minus
  EXPECT_NEAR(jog->work(0), -0.1, 1e-6);
  later();
  controller->keyDown(JogKey::Minus);
  EXPECT_NEAR(jog->work(2), -0.1, 1e-6);
}

// Every jog control, by key and by button, in step and in continuous mode,
// on a machine with an A motor: which machine axis moves which way, and
// which position box shows it with which sign (X is axis 1, Y is axis 0
// shown reversed, Z is axis 2, A is axis 3).
TEST_F(Jog, EveryJogControlMovesItsAxisItsWayAndItsBoxShowsIt) {
  struct Case {
    const char* name;
    std::optional<JogKey> key;  // nothing: the button is pressed
    int button;
    int axis;
    int sign;
    int box;
  };
  const Case cases[] = {
      {"Up key", JogKey::Up, -1, 0, -1, 1},        {"Down key", JogKey::Down, -1, 0, +1, 1},
      {"Left key", JogKey::Left, -1, 1, -1, 0},    {"Right key", JogKey::Right, -1, 1, +1, 0},
      {"Plus key", JogKey::Plus, -1, 2, +1, 2},    {"Minus key", JogKey::Minus, -1, 2, -1, 2},
      {"/\\ button", std::nullopt, 0, 0, -1, 1},   {"\\/ button", std::nullopt, 1, 0, +1, 1},
      {"< button", std::nullopt, 2, 1, -1, 0},     {"> button", std::nullopt, 3, 1, +1, 0},
      {"Z+ button", std::nullopt, 4, 2, +1, 2},    {"Z- button", std::nullopt, 5, 2, -1, 2},
      {"A+ button", std::nullopt, 11, 3, +1, 3},   {"A- button", std::nullopt, 12, 3, -1, 3},
  };
  // The box's sign for a move of its axis towards plus.
  constexpr std::array<int, 4> kShownSign{-1, 1, 1, 1};  // by machine axis
  for (const bool continuous : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (continuous ? ", continuous" : ", step"));
      view = FakeView{};
      open(scaleA, machineWithA());
      ASSERT_TRUE(jog->rig.axes.present(3));
      controller->setContinuous(continuous);
      if (continuous) {
        jog->after(0.3, [&] {
          if (c.key)
            controller->keyUp(false);
          else
            controller->release();
        });
      }
      if (c.key)
        controller->keyDown(*c.key);
      else
        controller->press(c.button);
      const auto boxes = controller->positionTexts();
      for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const double moved = jog->work(n);
        const int box = n == 0 ? 1 : n == 1 ? 0 : n;
        if (n != c.axis) {
          EXPECT_NEAR(moved, 0, 1e-9);
          EXPECT_NEAR(val(boxes[box]), 0, 1e-9) << boxes[box];
          continue;
        }
        EXPECT_EQ(box, c.box);
        if (continuous)
          EXPECT_GT(c.sign * moved, 0.1);
        else
          EXPECT_NEAR(moved, c.sign * 0.1, 1e-6);
        EXPECT_NEAR(val(boxes[box]), kShownSign[n] * moved, 1e-4) << boxes[box];
        EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[n], moved) << "the next jog starts from here";
      }
    }
  }
}

TEST_F(Jog, TheLetterKeysOpenTheMenusAndCTogglesTheMode) {
  open();
  const bool start = controller->continuous();
  EXPECT_TRUE(controller->keyPress('c'));
  EXPECT_EQ(controller->continuous(), !start);
  EXPECT_TRUE(controller->keyPress('C'));
  EXPECT_EQ(controller->continuous(), start);
  for (char k : {'h', 'Z', 'g'}) EXPECT_TRUE(controller->keyPress(k)) << k;
  EXPECT_EQ(view.menus, (std::vector<JogMenu>{JogMenu::Home, JogMenu::Zero, JogMenu::Goto}));
  EXPECT_FALSE(controller->keyPress('x'));
}

// The stop button halts the axes and lets them settle for 0.1 s before the
// jog base is read back.
TEST_F(Jog, AStopSettlesForATenthBeforeTheBaseFollows) {
  open();
  controller->setContinuous(false);
  const double start = jog->now();
  controller->press(JogController::kStop);
  EXPECT_GE(jog->now() - start, 0.1 - 1e-9);
  EXPECT_TRUE(controller->commandEnabled(3));
}

// Coming back to the dialog: the step base is where the machine stands
// (something else may have moved it), and a continuous jog that a message
// box interrupted ends.
TEST_F(Jog, ActivatingTheDialogBringsTheBaseToTheMachineAndEndsAJog) {
  open();
  controller->setContinuous(false);
  jog->moveTo(1, 0.5);
  controller->activate();
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
  later();
  controller->press(3);
  EXPECT_NEAR(jog->work(1), 0.6, 1e-6);

  controller->setContinuous(true);
  jog->after(0.3, [&] { controller->activate(); });
  jog->after(3, [&] { controller->release(); });  // only if the jog ran on
  const double start = jog->now();
  controller->press(3);
  EXPECT_LT(jog->now() - start, 1);
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
}

TEST_F(Jog, EscapeHaltsAStepMove) {
  open();
  controller->setContinuous(false);
  jog->rig.op.expectInput("Enter Jogging Step-Size in units", "2");
  controller->askStep();
  jog->after(0.1, [&] { controller->keyDown(JogKey::Escape); });
  controller->keyDown(JogKey::Right);
  EXPECT_GT(jog->work(1), 0.01);
  EXPECT_LT(jog->work(1), 1.0);
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1)) << "the next step starts from here";
  EXPECT_TRUE(controller->commandEnabled(3));
}

TEST_F(Jog, AContinuousJogRunsUntilTheKeyIsReleased) {
  struct Case {
    const char* name;
    std::function<void(JogController&)> end;
  };
  const Case cases[] = {
      {"key release", [](JogController& c) { c.keyUp(false); }},
      {"mouse release", [](JogController& c) { c.release(); }},
      {"another window", [](JogController& c) { c.deactivate(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    bool during = false;
    jog->after(0.2, [&] {
      // Held key repeats, the auto-repeat's own releases, Esc and a mode
      // change: none of them ends or disturbs the jog.
      controller->keyDown(JogKey::Right);
      controller->keyUp(true);
      controller->keyDown(JogKey::Escape);
      EXPECT_FALSE(controller->setContinuous(false));
      EXPECT_TRUE(controller->keyPress('h')) << "taken, and ignored";
      EXPECT_TRUE(controller->commandEnabled(3));
      EXPECT_FALSE(controller->commandEnabled(2));
      EXPECT_TRUE(controller->commandEnabled(JogController::kStop));
      during = true;
    });
    const double x0 = jog->work(1);
    jog->after(0.5, [&] { c.end(*controller); });
    const double start = jog->now();
    controller->keyDown(JogKey::Right);
    EXPECT_TRUE(during);
    EXPECT_GT(jog->now() - start, 0.5);
    EXPECT_LT(jog->now() - start, 1.5);
    EXPECT_GT(jog->work(1), x0 + 0.5);
    EXPECT_TRUE(view.menus.empty()) << "H during a jog opens no menu";
    EXPECT_TRUE(controller->continuous());
    EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
    EXPECT_TRUE(controller->commandEnabled(2));
    EXPECT_EQ(controller->status(), "");
    jog->rig.machine.pause(0.2);
    EXPECT_DOUBLE_EQ(jog->work(1), jog->rig.axes.workpos[1]) << "standing";
  }
}

TEST_F(Jog, AJogIntoATravelLimitReportsTheFaultAndAsksToReEnable) {
  struct Case {
    Answer answer;
    bool closed;
  };
  for (const Case c :
       {Case{Answer::Yes, false}, Case{Answer::No, false}, Case{Answer::Cancel, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    view = FakeView{};
    open();
    jog->moveTo(1, 11.8);  // X stops at 12
    jog->rig.op.expect("Position error on axis #2  (X-axis)");
    jog->rig.op.expect("Re-enable the controller?", Buttons::YesNoCancel, c.answer);
    controller->press(3);
    jog->rig.op.verifyDone();
    EXPECT_NEAR(jog->rig.machine.axisInches(1), 12, 0.05);
    EXPECT_EQ(controller->closedByAbort(), c.closed);
    EXPECT_EQ(view.closes, c.closed ? 1 : 0);
    EXPECT_FALSE(jog->newscan.newscancancel);
    EXPECT_FALSE(std::filesystem::exists(jog->rig.folder / "jog.pos"));
    EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
    EXPECT_EQ(jog->rig.machine.outputRegister() == 0x06, c.answer == Answer::Yes);
  }
}

// A slide held short of its target by less than the chip's error limit: the
// chip reports the end of the move as usual. The step and the Goto say where
// the axis stands and handle it as a fault.
TEST_F(Jog, AMoveHeldShortSaysWhereTheAxisStands) {
  struct Case {
    const char* name;
    bool gotoZero;
    const char* text;
  };
  const Case cases[] = {
      {"step", false,
       "The X axis did not reach its target: it stands at 0.0500 in, 0.1000 in was commanded."},
      {"Goto origin", true,
       "The X axis did not reach its target: it stands at 0.0500 in, 0.0000 in was commanded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    controller->setContinuous(false);
    if (c.gotoZero) {
      jog->moveTo(1, 0.1);
      view.choices = {JogMenuItem::GotoZero};
    }
    jog->rig.machine.setObstacle(1, 0.05);
    jog->rig.op.expect(c.text);
    jog->rig.op.expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
    if (c.gotoZero)
      controller->click(JogController::kGoto);
    else
      controller->press(3);
    jog->rig.op.verifyDone();
    EXPECT_NEAR(jog->rig.machine.axisInches(1), 0.05, 0.001);
    EXPECT_EQ(jog->rig.machine.outputRegister(), 0) << "drives and outputs off";
    EXPECT_TRUE(controller->commandEnabled(3));
  }
}

// The emergency stop pressed and the question answered No: further keys only
// beep, nothing moves, until the dialog is opened again.
TEST_F(Jog, AfterANoToEnablingKeysBeepUntilTheDialogOpensAgainOrTheInputIsOn) {
  const std::string question =
      "Controller not enabled.  Enable the controller now?\r\n"
      "The enable input is off: the emergency stop may be pressed or the drive power is off.";
  open();
  controller->setContinuous(false);
  auto& machine = jog->rig.machine;
  const double x = machine.axisInches(1);
  const int beeps = jog->rig.op.beeps;
  machine.setEmergencyStop(true);
  jog->rig.op.expect(question, Buttons::YesNo, Answer::No);
  controller->press(3);
  controller->press(3);
  controller->press(4);
  jog->rig.op.verifyDone();
  EXPECT_EQ(jog->rig.op.beeps, beeps + 2);

  controller.reset();
  controller = std::make_unique<JogController>(jog->context(), view);
  controller->load();
  controller->activate();
  jog->rig.op.expect(question, Buttons::YesNo, Answer::No);
  controller->press(3);
  jog->rig.op.verifyDone();
  EXPECT_NEAR(machine.axisInches(1), x, 0.0005);
  EXPECT_EQ(jog->rig.op.beeps, beeps + 2);
}

// The emergency stop pressed while the machine moves (switched as sim.cfg's
// fault line is): the fault is told with its cause, the drives go off and
// the slide stays where it stopped.
TEST_F(Jog, AnEmergencyStopDuringAMoveIsToldWithItsCause) {
  const std::string inputOff =
      "\r\nThe enable input is off: the emergency stop may be pressed or the drive power is off.";
  const std::string reenable = "Re-enable the controller?";
  struct Case {
    const char* name;
    bool continuous;
    // Pressed at the first look while this holds (start: X where it began).
    std::function<bool(double start)> when;
    std::function<void()> move;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"continuous jog", true,
       [this](double start) { return jog->rig.machine.axisInches(1) > start + 0.3; },
       [this] {
         jog->after(2, [this] { controller->keyUp(false); });
         controller->keyDown(JogKey::Right);
       },
       {"Position error on axis #2  (X-axis)" + inputOff, reenable}},
      {"step", false,
       [this](double start) { return jog->rig.machine.axisInches(1) > start + 0.03; },
       [this] { controller->press(3); },
       {"The X axis did not reach its target: it stands at 0.0382 in, 0.1000 in was commanded." +
            inputOff,
        reenable}},
      {"Home ALL, in X's search for its switch", false,
       [this](double start) {
         return jog->rig.axes.homed[2] && jog->rig.machine.axisInches(1) < start - 0.3;
       },
       [this] {
         view.choices = {JogMenuItem::HomeAll};
         controller->click(JogController::kHome);
       },
       {"Position error on axis #2  (X-axis)" + inputOff, reenable,
        "Error: Axis 2, status 164 during homeswitch approach."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    controller->setContinuous(c.continuous);
    auto& machine = jog->rig.machine;
    const double start = machine.axisInches(1);
    switchFaultsWhen(machine, [&] { return c.when(start); },
                     [](sim::FaultSettings& f) { f.emergencyStop = true; });
    for (const auto& text : c.told)
      jog->rig.op.expect(text, text == reenable ? Buttons::YesNoCancel : Buttons::Ok,
                         text == reenable ? Answer::No : Answer::Ok);
    c.move();
    jog->rig.op.verifyDone();
    EXPECT_TRUE(machine.faults().emergencyStop);
    EXPECT_EQ(machine.outputRegister(), 0) << "drives and outputs off";
    const double stopped = machine.axisInches(1);
    machine.pause(0.5);
    EXPECT_EQ(machine.axisInches(1), stopped) << "nothing moves";
    EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1)) << "the next jog starts from here";
  }
}

TEST_F(Jog, NothingMovesWhileTheControllerIsNotInitialised) {
  open();
  jog->rig.servo->state.drivesenabled = false;
  jog->rig.op.expect(JogController::kBlocked);
  controller->press(3);
  jog->rig.op.expect(JogController::kBlocked);
  view.choices = {JogMenuItem::HomeAll};
  controller->click(JogController::kHome);
  EXPECT_EQ(jog->work(1), 0);
  EXPECT_TRUE(controller->commandEnabled(3));
}

TEST_F(Jog, PowerButtonsKeepTheirRangesAndLeaveTheChoice) {
  open();
  ASSERT_TRUE(jog->rig.probe.probeok);
  controller->powerButton(0);
  EXPECT_EQ(controller->coarseText(), "11");
  EXPECT_EQ(jog->newscan.jogpower, 11);
  EXPECT_EQ(jog->newscan.finepowerlevel, 5);
  for (int i = 0; i < 70; ++i) controller->powerButton(0);
  EXPECT_EQ(controller->coarseText(), "63");
  for (int i = 0; i < 70; ++i) controller->powerButton(1);
  EXPECT_EQ(controller->coarseText(), "1");
  for (int i = 0; i < 10; ++i) controller->powerButton(3);
  EXPECT_EQ(controller->fineText(), "0");
  EXPECT_EQ(jog->newscan.finepowerlevel, 0);
  jog->rig.probe.probeok = false;
  controller->powerButton(2);
  EXPECT_EQ(controller->fineText(), "1");
  EXPECT_EQ(jog->newscan.finepowerlevel, 0) << "without a probe only the box changes";
}

// The quality counts in 1024ths of the probe's full signal; the coarse
// buttons set the probe's coarse channel, which the signal follows, and the
// fine buttons leave it alone.
TEST_F(Jog, SignalQualityIsAShareOf1024AndFollowsTheCoarsePower) {
  sim::MachineSettings quiet = ScanRig::virtualMachine();
  quiet.probe.noiseMm = 0;
  open({}, quiet);
  // Z to where the probe reads the middle of its lens range: the full signal.
  const double mid = (jog->rig.probe.lensmin + jog->rig.probe.lensmax) / 2.0;
  const double z0 = jog->rig.servo->motion.getposition(2);
  const ProbeReadout r0 = controller->probeDisplay().readout;
  jog->moveTo(2, z0 + 0.1);
  const ProbeReadout r1 = controller->probeDisplay().readout;
  ASSERT_TRUE(r0.valid && r1.valid) << r0.text << " " << r1.text;
  const double perInch = (r1.distance - r0.distance) / 0.1;
  jog->moveTo(2, z0 + (mid - r0.distance) / perInch);
  ASSERT_NEAR(controller->probeDisplay().readout.distance, mid, 0.01);
  EXPECT_EQ(controller->probeDisplay().quality, "Signal quality: 100%");

  for (int i = 0; i < 5; ++i) controller->powerButton(1);
  ASSERT_EQ(controller->coarseText(), "5");
  EXPECT_EQ(controller->probeDisplay().quality, "Signal quality: 50%");
  controller->powerButton(3);
  EXPECT_EQ(controller->probeDisplay().quality, "Signal quality: 50%") << "fine is not coarse";
}

TEST_F(Jog, ZeroZTakesTheReferenceOnlyFromAValidReading) {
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
    EXPECT_TRUE(controller->probeDisplay().warning);
    if (!c.referenced) jog->rig.op.expect(JogController::kNoReference);
    view.choices = {JogMenuItem::ZeroZ};
    controller->click(JogController::kZero);
    const ProbeDisplay d = controller->probeDisplay();
    EXPECT_TRUE(jog->rig.axes.zeroed[2]);
    EXPECT_EQ(jog->rig.zero.zaxiszeroed, c.referenced);
    EXPECT_EQ(d.warning, !c.referenced);
    EXPECT_EQ(d.readout.text, c.probe ? d.readout.text : "???");
    if (c.referenced) {
      EXPECT_DOUBLE_EQ(jog->rig.zero.zeroreading, val(d.readout.text));
    }
    EXPECT_FALSE(controller->statusBold());
  }
}

TEST_F(Jog, TheWarningLineBelongsToNewScanOnly) {
  open();
  EXPECT_FALSE(controller->probeDisplay().warning);
  jog->newscan.newscanjog = true;
  EXPECT_TRUE(controller->probeDisplay().warning);
  view.choices = {JogMenuItem::ZeroAll};
  controller->probeDisplay();
  controller->click(JogController::kZero);
  EXPECT_FALSE(controller->probeDisplay().warning);
}

TEST_F(Jog, ZeroAllMakesTheReadoutsZero) {
  open();
  jog->moveTo(0, 0.3);
  jog->moveTo(1, 0.7);
  jog->moveTo(2, -0.2);
  view.choices = {JogMenuItem::ZeroAll};
  controller->probeDisplay();
  controller->click(JogController::kZero);
  const auto t = controller->positionTexts();
  EXPECT_EQ(t[0], "0.0000");
  EXPECT_EQ(t[1], "0.0000");
  EXPECT_EQ(t[2], "0.0000");
  EXPECT_EQ(t[3], "0.0000");
  EXPECT_EQ(view.menus, std::vector<JogMenu>{JogMenu::Zero});
  EXPECT_TRUE(controller->commandEnabled(0));
}

// Each Zero item zeroes its own axes where the machine stands; on a homed
// machine whose axes are all zeroed, each one writes recovery.dat again.
TEST_F(Jog, EachZeroItemZeroesItsAxesAndWritesTheRecoveryFile) {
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
    controller->probeDisplay();
    view.choices = {JogMenuItem::HomeAll, JogMenuItem::ZeroAll};
    controller->click(JogController::kHome);
    jog->rig.op.expect(JogController::kNoReference);
    controller->click(JogController::kZero);
    const auto recovery = jog->rig.folder / "recovery.dat";
    ASSERT_TRUE(std::filesystem::exists(recovery));
    std::filesystem::remove(recovery);

    const std::array<double, 3> spot{0.3, 0.7, -0.2};
    for (int n = 0; n < 3; ++n) jog->moveTo(n, jog->rig.servo->motion.getposition(n) + spot[n]);
    view.choices = {c.item};
    if (c.zeroes[2]) jog->rig.op.expect(JogController::kNoReference);
    controller->click(JogController::kZero);
    jog->rig.op.verifyDone();
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE(n);
      EXPECT_NEAR(jog->work(n), c.zeroes[n] ? 0 : spot[n], 1e-6);
    }
    EXPECT_TRUE(std::filesystem::exists(recovery));
  }
}

// Zeroing before the axes were homed writes no recovery file.
TEST_F(Jog, ZeroingAnUnhomedMachineWritesNoRecoveryFile) {
  open();
  zeroAllAt(0);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(jog->rig.axes.zeroed[n]) << n;
  EXPECT_FALSE(std::filesystem::exists(jog->rig.folder / "recovery.dat"));
}

TEST_F(Jog, HomeAllHomesZThenXThenY) {
  open();
  std::vector<int> order;
  std::array<double, 3> start{};
  for (int n = 0; n < 3; ++n) start[n] = jog->rig.machine.axisInches(n);
  jog->rig.events.hooks.push_back([&] {
    for (int n = 0; n < 3; ++n)
      if (std::fabs(jog->rig.machine.axisInches(n) - start[n]) > 0.01 &&
          std::find(order.begin(), order.end(), n) == order.end())
        order.push_back(n);
  });
  view.choices = {JogMenuItem::HomeAll};
  controller->click(JogController::kHome);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(jog->rig.axes.homed[n]) << n;
}

TEST_F(Jog, TheJogBaseFollowsTheMachineAfterHoming) {
  open();
  jog->moveTo(1, 1);
  view.choices = {JogMenuItem::ZeroAll, JogMenuItem::HomeX};
  controller->probeDisplay();
  controller->click(JogController::kZero);
  controller->click(JogController::kHome);
  const double homeX = jog->work(1);
  ASSERT_LT(homeX, -0.5);
  controller->setContinuous(false);
  later();
  controller->press(0);  // a Y step
  EXPECT_NEAR(jog->work(1), homeX, 1e-6) << "X stays where homing left it";
  EXPECT_NEAR(jog->work(0), -0.1, 1e-6);
  EXPECT_NEAR(jog->work(2), 0, 1e-6);
}

// Positions of X and Z each time events run during Goto origin.
struct Trace {
  std::vector<std::array<double, 3>> samples;
};

TEST_F(Jog, GotoOriginMovesZFirstOnlyWhenAtOrBelowWorkZero) {
  struct Case {
    double workZ;
    bool zFirst;
  };
  for (const Case c : {Case{2.5, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.workZ);
    view = FakeView{};
    open();
    zeroAllAt(-1);
    view.choices = {JogMenuItem::GotoZero};
    jog->moveTo(1, 1);
    jog->moveTo(0, -0.5);
    jog->moveTo(2, -1 + c.workZ);
    Trace t;
    jog->rig.events.hooks.push_back([&] {
      t.samples.push_back({jog->work(0), jog->work(1), jog->work(2)});
    });
    controller->click(JogController::kGoto);
    ASSERT_FALSE(t.samples.empty());
    // The first leg ends with one of them at zero while the other stands.
    const auto firstZero = std::find_if(t.samples.begin(), t.samples.end(), [&](const auto& s) {
      return std::fabs(c.zFirst ? s[2] : s[1]) < 1e-4;
    });
    ASSERT_NE(firstZero, t.samples.end());
    if (c.zFirst) {
      EXPECT_NEAR((*firstZero)[1], 1, 1e-4);
      EXPECT_NEAR((*firstZero)[0], -0.5, 1e-4);
    } else {
      EXPECT_NEAR((*firstZero)[2], 2.5, 1e-4);
      EXPECT_NEAR((*firstZero)[0], 0, 1e-4);
    }
    for (int n = 0; n < 3; ++n) EXPECT_NEAR(jog->work(n), 0, 1e-6) << n;
  }
}

TEST_F(Jog, AStopEndsTheWholeGotoSequence) {
  open();
  controller->setContinuous(false);
  zeroAllAt(-1);
  view.choices = {JogMenuItem::GotoZero};
  jog->moveTo(1, 1);
  jog->moveTo(2, -2);  // work Z -1: Z goes first
  bool stopped = false;
  jog->after(0.05, [&] {
    controller->keyDown(JogKey::Escape);
    stopped = true;
    EXPECT_FALSE(controller->commandEnabled(0)) << "the command still runs";
    EXPECT_FALSE(controller->commandEnabled(JogController::kGoto));
  });
  controller->click(JogController::kGoto);
  EXPECT_TRUE(stopped);
  EXPECT_NEAR(jog->work(1), 1, 1e-6) << "X and Y never started";
  EXPECT_LT(jog->work(2), -0.01);
  EXPECT_TRUE(controller->commandEnabled(0));
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[2], jog->work(2));
}

TEST_F(Jog, TypedCoordinatesAreRoundedAndGoneTo) {
  open();
  showBoxes();
  view.choices = {JogMenuItem::GotoPosition};
  jog->after(0.02, [&] {
    EXPECT_TRUE(controller->inEntry());
    EXPECT_TRUE(controller->commandEnabled(JogController::kGoto));
    EXPECT_FALSE(controller->keyDown(JogKey::Left)) << "the arrows edit the boxes";
    view.boxes = {"1.23456", "1.2.3", " 0 "};
    controller->keyPress('g');  // not a number in Y: a beep, no GO
    EXPECT_TRUE(controller->inEntry());
    view.boxes[1] = "2";
    controller->keyPress('G');
  });
  controller->click(JogController::kGoto);
  EXPECT_EQ(jog->rig.op.beeps, 1);
  EXPECT_FALSE(controller->inEntry());
  EXPECT_EQ(view.boxes, (std::array<std::string, 3>{"1.2346", "2.0000", "0.0000"}));
  // To the nearest count (20320 a unit).
  EXPECT_NEAR(jog->work(1), 1.2346, 0.5 / 20320);
  EXPECT_NEAR(jog->work(0), -2, 1e-9);
  EXPECT_NEAR(jog->work(2), 0, 1e-6);
  EXPECT_EQ(view.closes, 0);
}

TEST_F(Jog, ACancelledEntryPutsTheShownTextsBack) {
  struct Case {
    const char* name;
    std::function<void(JogController&)> cancel;
  };
  const Case cases[] = {
      {"C key", [](JogController& c) { c.keyPress('c'); }},
      {"OK captioned Cancel", [](JogController& c) { c.exitjog(); }},
      {"Cancel", [](JogController& c) { c.cancel(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    jog->newscan.newscanjog = true;
    showBoxes();
    const auto shown = view.boxes;
    view.choices = {JogMenuItem::GotoPosition};
    jog->after(0.02, [&] {
      view.boxes = {"5", "6", "7"};
      c.cancel(*controller);
    });
    controller->click(JogController::kGoto);
    EXPECT_EQ(view.boxes, shown);
    EXPECT_EQ(view.closes, 0) << "only the entry ends";
    EXPECT_EQ(jog->work(1), 0);
    // Cancel leaves its mark on New Scan even so.
    EXPECT_EQ(jog->newscan.newscancancel, std::string(c.name) == "Cancel");
  }
}

TEST_F(Jog, OkDuringAContinuousJogStopsTheAxesThenCloses) {
  open();
  jog->after(0.4, [&] { controller->keyDown(JogKey::F10); });
  controller->press(3);
  EXPECT_EQ(view.closes, 1);
  const double x = jog->work(1);
  EXPECT_GT(x, 0.1);
  jog->rig.machine.pause(0.5);
  EXPECT_DOUBLE_EQ(jog->work(1), x) << "at rest when the dialog closed";
  EXPECT_EQ(jog->rig.folder.read("jog.pos"), " 0\r\n" + plainNumber(x) + "\r\n 0\r\n");
  EXPECT_TRUE(controller->keyDown(JogKey::F10)) << "F10 is always taken";
  EXPECT_EQ(view.closes, 1);
}

TEST_F(Jog, SpeedButtonsRepeatWhileHeldAndOtherButtonsOnlyBeep) {
  struct Case {
    bool left;
    double hold;
    const char* speed;  // from 250
  };
  const Case cases[] = {
      {true, 0.1, "275.00"},  // a click: one notch
      {false, 0.1, "250.00"},
  };
  for (const auto& c : cases) {
    view = FakeView{};
    open();
    jog->after(c.hold, [&] { controller->adjustRelease(); });
    const double start = jog->now();
    controller->adjustPress(true, 1, c.left);
    EXPECT_EQ(controller->speedText(), c.speed);
    if (!c.left) {
      EXPECT_GT(jog->rig.op.beeps, 1);
      EXPECT_NEAR(jog->now() - start, 0.3, 0.02);
    }
  }
  // Held: once, then again and again after 0.25 s until the limit.
  view = FakeView{};
  open();
  jog->after(0.4, [&] { controller->adjustRelease(); });
  controller->adjustPress(true, 1, true);
  EXPECT_EQ(controller->speedText(), "600.00");
}

}  // namespace
}  // namespace qv::test

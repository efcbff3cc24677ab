// The jog dialog's keyboard and modes.
#include <gtest/gtest.h>

#include <optional>

#include "JogFixture.h"
#include "text/NumberText.h"

namespace qv::test {
namespace {

class JogKeysTest : public JogFixture {};

// Every jog control, by key and by button, in step and in continuous mode,
// on a machine with an A motor: which machine axis moves which way, and
// which position box shows it with which sign (X is axis 1, Y is axis 0
// shown reversed, Z is axis 2, A is axis 3).
TEST_F(JogKeysTest, EveryJogControlMovesItsAxisItsWayAndItsBoxShowsIt) {
  struct Case {
    const char* name;
    std::optional<Key> key;  // nothing: the button is pressed
    int button;
    int axis;
    int sign;
    int box;
  };
  const Case cases[] = {
      {"Up key", Key::Up, -1, 0, -1, 1},        {"Down key", Key::Down, -1, 0, +1, 1},
      {"Left key", Key::Left, -1, 1, -1, 0},    {"Right key", Key::Right, -1, 1, +1, 0},
      {"Plus key", Key::Plus, -1, 2, +1, 2},    {"Minus key", Key::Minus, -1, 2, -1, 2},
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
      controller->keys().setContinuous(continuous);
      if (continuous) {
        jog->after(0.3, [&] {
          if (c.key)
            controller->keys().keyUp(false);
          else
            controller->moves().release();
        });
      }
      if (c.key)
        controller->keys().keyDown(*c.key);
      else
        controller->moves().press(c.button);
      const auto boxes = controller->readouts().positionTexts();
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

TEST_F(JogKeysTest, TheLetterKeysOpenTheMenusAndCTogglesTheMode) {
  open();
  const bool start = controller->panel().continuous();
  EXPECT_TRUE(controller->keys().keyPress('c'));
  EXPECT_EQ(controller->panel().continuous(), !start);
  EXPECT_TRUE(controller->keys().keyPress('C'));
  EXPECT_EQ(controller->panel().continuous(), start);
  for (char k : {'h', 'Z', 'g'}) EXPECT_TRUE(controller->keys().keyPress(k)) << k;
  EXPECT_EQ(view.menus, (std::vector<JogMenu>{JogMenu::Home, JogMenu::Zero, JogMenu::Goto}));
  EXPECT_FALSE(controller->keys().keyPress('x'));
}

// The keys that change no position: what each does, and that the preview's
// letters and other keys are left to the form.
TEST_F(JogKeysTest, FunctionKeysAndKeysLeftToTheForm) {
  open();
  const bool start = controller->panel().continuous();
  EXPECT_TRUE(controller->keys().keyDown(Key::F9));
  EXPECT_EQ(controller->panel().continuous(), !start);
  for (Key k : {Key::F, Key::I, Key::Return, Key::Other})
    EXPECT_FALSE(controller->keys().keyDown(k)) << static_cast<int>(k);
  EXPECT_EQ(view.closes, 0);
  EXPECT_TRUE(controller->keys().keyDown(Key::F10));
  EXPECT_EQ(view.closes, 1);
}

// Enter in a position box moves on: X to Y, Y to Z, Z back to X.
TEST(CoordinateEntryKeys, EnterMovesFromBoxToBoxRound) {
  EXPECT_EQ(CoordinateEntry::nextBox(0), 1);
  EXPECT_EQ(CoordinateEntry::nextBox(1), 2);
  EXPECT_EQ(CoordinateEntry::nextBox(2), 0);
}

}  // namespace
}  // namespace qv::test

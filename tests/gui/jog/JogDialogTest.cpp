// The jog dialog's form, offscreen, on the simulated machine in virtual time:
// real widgets, real key and mouse events, the real popup menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "JogRig.h"
#include "jog/JogDialog.h"

namespace qv::test {
namespace {

// Converts twips to pixels at 15 twips a pixel, scaled by 1.2 and rounded. For example, 555 twips
// gives 44.4, which rounds to 44 pixels.
int px(int twips) {
  return static_cast<int>(std::lround(twips * 1.2 / 15));
}

// Fixture for the jog dialog. Every test must call open first, because child, sink and the other
// helpers read the dialog that open creates.
class JogForm : public ::testing::Test {
 protected:
  // newScan marks the jog as part of a New Scan. Only then does Label10 ask for the Z axis to be
  // zeroed.
  void open(bool newScan = false) {
    jog = std::make_unique<JogRig>();
    jog->newscan.newscanjog = newScan;
    // The program's waits let the window's events run; once a millisecond of
    // machine time is plenty and keeps the long waits fast.
    jog->rig.events.hooks.push_back([this, last = -1.0]() mutable {
      // Starting last at -1 makes the first call pump events. After that, events are pumped at
      // most once per millisecond of machine time.
      if (jog->now() - last < 0.001) return;
      last = jog->now();
      QCoreApplication::processEvents();
    });
    // The hook is installed before the dialog exists, so the dialog's own waits already pump
    // events.
    dialog = std::make_unique<JogDialog>(jog->context());
    dialog->show();
    dialog->activateWindow();
    // Lets show and activation settle, so the key sink has focus when the test starts.
    QCoreApplication::processEvents();
  }
  template <typename W = QWidget>
  W* child(const char* name) {
    auto* w = dialog->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Key events go to Text4, a key sink that sits outside the visible area and holds focus.
  QWidget* sink() { return child("Text4"); }
  // Stops the readout timers: the test then calls showPositions and
  // showProbe itself, so no real-time tick lands between simulated moves.
  void tickByHand() {
    for (const char* name : {"Timer1", "Timer2"}) child<QTimer>(name)->stop();
  }
  // A key that the keyboard repeats while it is held: a press and release
  // pair, both marked as repeats.
  void repeat(Qt::Key k) {
    // The last argument marks the event as an auto-repeat.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(sink(), &press);
    QApplication::sendEvent(sink(), &release);
  }
  // Picks a popup menu item by its accelerator as soon as the menu is up.
  void chooseWhenOpen(Qt::Key accelerator, std::vector<QString>* seen = nullptr) {
    // The zero-delay timer is queued before the call that opens the menu. It fires inside the
    // menu's own event loop, while the menu is the active popup.
    QTimer::singleShot(0, [accelerator, seen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      if (seen)
        for (auto* a : menu->actions()) seen->push_back(a->text());
      QTest::keyClick(menu, accelerator);
    });
  }
  // Checks that the simulated machine saw no misuse of its protocol. This is skipped when open was
  // never called.
  void TearDown() override {
    if (jog) {
      EXPECT_EQ(jog->rig.machine.protocolMisuse(), "");
    }
  }

  // jog is declared before dialog, so dialog is destroyed first, while the rig it uses still
  // exists.
  std::unique_ptr<JogRig> jog;
  std::unique_ptr<JogDialog> dialog;
};

TEST_F(JogForm, ControlsStandAtTheirDesignPlacesWithTheirCaptions) {
  open();
  EXPECT_EQ(dialog->windowTitle(),
            "Position to the lower left corner for the scan (minimum X and Y position)");
  EXPECT_EQ(dialog->size(), QSize(px(7680), px(6030)));
  struct Case {
    const char* name;
    const char* caption;
    int left, top, width, height;
  };
  const Case cases[] = {
      {"Command1_0", "/\\", 2760, 2340, 555, 555},   {"Command1_1", "\\/", 2760, 3480, 555, 555},
      {"Command1_2", "<", 2190, 2910, 555, 555},     {"Command1_3", ">", 3330, 2910, 555, 555},
      {"Command1_4", "+", 4680, 2700, 555, 555},     {"Command1_5", "-", 4680, 3270, 555, 555},
      {"Command1_6", "X", 2760, 2910, 555, 555},     {"Command1_11", "+", 5610, 2700, 555, 555},
      {"Command1_12", "-", 5610, 3270, 555, 555},    {"Command1_7", "&Home", 6570, 2490, 735, 495},
      {"Command1_8", "&Zero", 6570, 3030, 735, 495}, {"Command1_9", "&Goto", 6570, 3570, 735, 495},
      {"Command2_1", "+", 2460, 480, 435, 405},      {"Command2_0", "-", 3960, 480, 435, 405},
      {"Command3_1", "+", 2460, 1380, 435, 405},     {"Command3_0", "-", 3960, 1380, 435, 405},
      {"Command5", "Cancel", 4470, 4770, 1095, 495}, {"ExitJog", "OK", 6150, 4770, 1095, 495},
  };
  // Each button is checked for its caption, its place converted from twips, and whether it is
  // enabled.
  for (const auto& c : cases) {
    auto* b = child<QPushButton>(c.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), c.caption) << c.name;
    EXPECT_EQ(b->geometry(), QRect(px(c.left), px(c.top), px(c.width), px(c.height))) << c.name;
    EXPECT_TRUE(b->isEnabled()) << c.name;
  }
  EXPECT_EQ(child<QRadioButton>("continuous")->text(), "&Continuous");
  EXPECT_EQ(child<QRadioButton>("notcontinuous")->text(), "&Step");
  EXPECT_TRUE(child<QRadioButton>("continuous")->isChecked());
  EXPECT_EQ(child<QGroupBox>("Frame2_0")->geometry(), QRect(px(5220), px(300), px(2055), px(1785)));
  EXPECT_EQ(child<QLineEdit>("Text2")->text(), "250.00");
  EXPECT_EQ(child<QLineEdit>("Text3")->text(), "0.1000");
  EXPECT_EQ(child<QLineEdit>("Text6")->text(), "10");
  EXPECT_EQ(child<QLineEdit>("finepower")->text(), "5");
  EXPECT_EQ(child<QLabel>("axlabel_0")->text(), "Y+");
  EXPECT_EQ(child<QLabel>("axlabel_5")->text(), "Z-");
  // Lying past the right edge keeps the sink hidden while it still takes the keys.
  EXPECT_GE(sink()->x(), dialog->width()) << "the key sink lies outside the visible area";
  EXPECT_EQ(dialog->focusWidget(), sink());
  // When the environment variable is set, a picture of the dialog is saved to that path.
  if (const char* path = std::getenv("QUORVANE_JOG_GRAB")) dialog->grab().save(path);
}

TEST_F(JogForm, ReadoutTimersTickAtTheRulesPeriods) {
  open();
  auto* positions = child<QTimer>("Timer1");
  auto* probe = child<QTimer>("Timer2");
  EXPECT_TRUE(positions->isActive());
  EXPECT_TRUE(probe->isActive());
  EXPECT_EQ(positions->interval(), JogReadouts::kPositionTickMs);
  EXPECT_EQ(probe->interval(), JogReadouts::kProbeTickMs);
  // Closing with OK stops both readout timers.
  QTest::mouseClick(child("ExitJog"), Qt::LeftButton);
  EXPECT_FALSE(positions->isActive());
  EXPECT_FALSE(probe->isActive());
}

TEST_F(JogForm, ReadoutsShowPositionsProbeAndWarning) {
  open(true);
  tickByHand();
  dialog->showProbe();
  EXPECT_EQ(child<QLabel>("Label10")->text(), "You must Zero the Z axis");
  const QString reading = child<QLabel>("Label8")->text();
  // The reading ends in " in". Its number is compared with the zero reading after Zero All.
  EXPECT_NE(reading, "???") << "the simulated probe sees the surface";
  EXPECT_TRUE(reading.endsWith(" in")) << reading.toStdString();
  EXPECT_EQ(child<QLabel>("Label6")->text(), "1.575 in (40 mm)");
  EXPECT_EQ(child<QLabel>("Label5")->text(), "3.150 in (80 mm)");
  EXPECT_TRUE(child<QLabel>("Label7")->text().startsWith("Signal quality: "));

  jog->moveTo(1, 0.25);
  jog->moveTo(0, -0.5);
  dialog->showPositions();
  EXPECT_EQ(child<QLineEdit>("text1_0")->text(), "0.2500");
  EXPECT_EQ(child<QLineEdit>("text1_1")->text(), "0.5000");
  EXPECT_EQ(child<QLineEdit>("text1_2")->text(), "0.0000");

  // Z opens the zero menu, and L then picks Zero ALL.
  chooseWhenOpen(Qt::Key_L);  // Zero A&LL
  QTest::keyClick(sink(), Qt::Key_Z);
  dialog->showPositions();
  dialog->showProbe();
  EXPECT_EQ(child<QLineEdit>("text1_0")->text(), "0.0000");
  EXPECT_EQ(child<QLineEdit>("text1_1")->text(), "0.0000");
  EXPECT_EQ(child<QLabel>("Label10")->text(), "");
  EXPECT_TRUE(jog->rig.zero.zaxiszeroed);
  EXPECT_DOUBLE_EQ(jog->rig.zero.zeroreading, reading.section(' ', 0, 0).toDouble());

  jog->rig.probe.probeok = false;
  dialog->showProbe();
  auto* label8 = child<QLabel>("Label8");
  EXPECT_EQ(label8->text(), "???");
  EXPECT_EQ(label8->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(child<QLabel>("Label7")->text(), "Signal quality: 0%");
}

TEST_F(JogForm, TheWarningLineStaysEmptyFromTheJogMenu) {
  open(false);
  dialog->showProbe();
  EXPECT_EQ(child<QLabel>("Label10")->text(), "");
}

TEST_F(JogForm, HomeMenuHasItsSpacersAndHomeAllHomesEveryAxis) {
  open();
  std::vector<QString> items;
  // The empty texts are the spacer entries around each real item.
  chooseWhenOpen(Qt::Key_L, &items);  // Home A&LL
  QTest::mouseClick(child("Command1_7"), Qt::LeftButton);
  EXPECT_EQ(items, (std::vector<QString>{"", "&Cancel", "", "Home &X", "", "Home &Y", "", "Home &Z",
                                         "", "Home A&LL", ""}));
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(jog->rig.axes.homed[n]) << n;
  EXPECT_TRUE(child("Command1_0")->isEnabled());
  EXPECT_EQ(dialog->focusWidget(), sink());
}

TEST_F(JogForm, HeldArrowKeyJogsUntilReleasedInContinuousMode) {
  open();
  // Times passed to after are in machine time. keyPress returns only once the jog stops. The
  // repeats at 0.2 s keep the jog running, and the release at 0.5 s ends it.
  jog->after(0.2, [&] {
    repeat(Qt::Key_Right);
    repeat(Qt::Key_Right);
  });
  jog->after(0.5, [&] { QTest::keyRelease(sink(), Qt::Key_Right); });
  const double start = jog->now();
  QTest::keyPress(sink(), Qt::Key_Right);
  EXPECT_GT(jog->now() - start, 0.5);
  EXPECT_LT(jog->now() - start, 1.5);
  // Right moves axis 1 in the plus direction.
  EXPECT_GT(jog->work(1), 0.5);
  EXPECT_TRUE(child("Command1_2")->isEnabled());
}

TEST_F(JogForm, HeldMouseButtonJogsUntilReleased) {
  open();
  auto* up = child("Command1_0");
  jog->after(0.3, [&] { QTest::mouseRelease(up, Qt::LeftButton); });
  QTest::mousePress(up, Qt::LeftButton);
  // Holding the button for 0.3 s moves axis 0 below -0.3.
  EXPECT_LT(jog->work(0), -0.3) << "Y+ moves axis 0 towards minus";
  EXPECT_FALSE(up->property("down").toBool());
}

TEST_F(JogForm, StepModeKeysStepAndEscapeHalts) {
  open();
  // F9 switches to step mode. Each key then moves one step of the 0.1 shown in Text3.
  QTest::keyClick(sink(), Qt::Key_F9);
  EXPECT_TRUE(child<QRadioButton>("notcontinuous")->isChecked());
  QTest::keyClick(sink(), Qt::Key_Right);
  EXPECT_NEAR(jog->work(1), 0.1, 1e-6);
  // Lets 0.05 s of machine time pass before the next step.
  jog->rig.machine.pause(0.05);
  QTest::keyClick(sink(), Qt::Key_Equal);  // the =/+ key: Z+
  EXPECT_NEAR(jog->work(2), 0.1, 1e-6);
  jog->rig.machine.pause(0.05);
  QTest::keyClick(sink(), Qt::Key_Underscore, Qt::ShiftModifier);  // the minus key with Shift: Z-
  EXPECT_NEAR(jog->work(2), 0, 1e-6);

  // A double click asks for the step size, and the scripted answer 2 is shown as "2.0000".
  jog->rig.op.expectInput("Enter Jogging Step-Size in units", "2");
  QTest::mouseDClick(child("Text3"), Qt::LeftButton);
  EXPECT_EQ(child<QLineEdit>("Text3")->text(), "2.0000");
  jog->rig.machine.pause(0.05);
  // Escape at 0.1 s halts the 2-unit step left partway, which leaves axis 1 between -1 and 0.05.
  jog->after(0.1, [&] { QTest::keyClick(sink(), Qt::Key_Escape); });
  QTest::keyClick(sink(), Qt::Key_Left);
  EXPECT_GT(jog->work(1), -1.0);
  EXPECT_LT(jog->work(1), 0.05);
  EXPECT_TRUE(dialog->isVisible()) << "Esc is the stop key, never a close";
}

TEST_F(JogForm, KeysDuringCoordinateEntryEditTheBoxes) {
  open();
  auto* x = child<QLineEdit>("text1_0");
  auto* y = child<QLineEdit>("text1_1");
  jog->after(0.05, [&] {
    EXPECT_EQ(child<QPushButton>("Command1_9")->text(), "G&O");
    // Two buttons that do different things say so.
    EXPECT_EQ(child<QPushButton>("ExitJog")->text(), "Cancel entry");
    EXPECT_EQ(child<QPushButton>("Command5")->text(), "Cancel");
    EXPECT_EQ(child<QGroupBox>("Frame2_0")->title(), "Enter coordinates");
    EXPECT_FALSE(x->isReadOnly());
    x->selectAll();
    QTest::keyClicks(x, "1.23456");
    // Left moves the cursor back one place, so the minus lands before the last digit. Backspace
    // then removes it, leaving "1.23456", which the readout rounds to "1.2346".
    QTest::keyClick(x, Qt::Key_Left);   // moves the cursor, jogs nothing
    QTest::keyClick(x, Qt::Key_Minus);  // typed into the box
    EXPECT_EQ(x->text(), "1.2345-6");
    QTest::keyClick(x, Qt::Key_Backspace);
    // Return moves focus to the Y box, and G inside a box acts as GO.
    QTest::keyClick(x, Qt::Key_Return);  // on to Y
    EXPECT_EQ(dialog->focusWidget(), y);
    y->selectAll();
    QTest::keyClicks(y, "2");
    QTest::keyClick(y, Qt::Key_G);  // GO
  });
  // G on the sink opens the menu, and E picks Enter Position.
  chooseWhenOpen(Qt::Key_E);  // &Enter Position
  QTest::keyClick(sink(), Qt::Key_G);
  // The position timer runs again once the entry ends, in real time: a tick
  // during the move may have shown a spot on the way. The next tick shows
  // where the move ended.
  dialog->showPositions();
  EXPECT_EQ(x->text(), "1.2346");
  EXPECT_EQ(y->text(), "2.0000");
  EXPECT_NEAR(jog->work(1), 1.2346, 0.5 / 20320);
  // Entering Y = 2 moves axis 0 to -2, because Y+ runs toward minus on axis 0.
  EXPECT_NEAR(jog->work(0), -2, 1e-9);
  EXPECT_EQ(child<QPushButton>("Command1_9")->text(), "&Goto");
  EXPECT_EQ(child<QPushButton>("ExitJog")->text(), "OK");
  EXPECT_TRUE(x->isReadOnly());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(JogForm, CancelDuringEntryRestoresTheBoxesAndKeepsTheDialogOpen) {
  open();
  dialog->showPositions();
  auto* x = child<QLineEdit>("text1_0");
  jog->after(0.05, [&] {
    // Cancel entry throws away the "7" typed into the box, so the readout returns to 0.0000.
    x->setText("7");
    QTest::mouseClick(child("ExitJog"), Qt::LeftButton);  // captioned Cancel
  });
  chooseWhenOpen(Qt::Key_E);
  QTest::mouseClick(child("Command1_9"), Qt::LeftButton);
  EXPECT_EQ(x->text(), "0.0000");
  EXPECT_TRUE(dialog->isVisible());
  // Cancelling the entry leaves New Scan going.
  EXPECT_FALSE(jog->newscan.newscancancel);
}

TEST_F(JogForm, F10ClosesLikeOkAndWritesJogPos) {
  open();
  jog->moveTo(1, 1.5);
  jog->moveTo(0, -2);
  // F10 closes the dialog as OK does. jog.pos holds the work positions of axes 0, 1 and 2, one per
  // line, with CRLF line ends.
  QTest::keyClick(sink(), Qt::Key_F10);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->closedByAbort());
  EXPECT_EQ(jog->rig.folder.read("jog.pos"), "-2\r\n 1.5\r\n 0\r\n");
}

TEST_F(JogForm, AbortAllClosesTheDialogWithoutJogPos) {
  open();
  // The abort closes the dialog without writing jog.pos. The second abort, after the dialog is
  // gone, must find nothing to close.
  jog->rig.servo->faults.abortall();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->closedByAbort());
  EXPECT_FALSE(std::filesystem::exists(jog->rig.folder / "jog.pos"));
  dialog.reset();
  jog->rig.servo->faults.abortall();  // no dialog left to close
}

TEST_F(JogForm, RightButtonOnASpeedButtonOnlyBeeps) {
  open();
  // A right-button press only beeps and leaves the speed unchanged. A left press held for 0.1 s
  // gives one notch, from 250 to 275.
  QTest::mousePress(child("Command2_1"), Qt::RightButton);
  EXPECT_GT(jog->rig.op.beeps, 0);
  EXPECT_EQ(child<QLineEdit>("Text2")->text(), "250.00");
  // Released before the repeat starts: one notch.
  jog->after(0.1, [&] { QTest::mouseRelease(child("Command2_1"), Qt::LeftButton); });
  QTest::mousePress(child("Command2_1"), Qt::LeftButton);
  EXPECT_EQ(child<QLineEdit>("Text2")->text(), "275.00");
}

}  // namespace
}  // namespace qv::test

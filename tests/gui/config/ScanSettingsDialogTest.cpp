/*
 * Drives the Setup dialog offscreen with real clicks and keys, built on a ScanSettingsRig whose
 * context carries the settings, the New Scan flags, the lens library and the scripted operator.
 * The tests find widgets by object name, change them as an operator would, and then check what the
 * rig recorded: the scan config text, the caption, the newscancancel flag and the lens numbers
 * activated. Each test builds its own rig and dialog, so no state carries over between them. Tests
 * that touch the lens list call startProbe before building the dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "ReadOnlyFolder.h"
#include "ScanSettingsRig.h"
#include "config/ScanSettingsDialog.h"

namespace qv {
namespace {

using test::ScanSettingsRig;

// Finds a named child of type W. A missing child is reported with its name as a non-fatal failure,
// and nullptr is returned.
template <typename W>
W* child(QWidget& dialog, const QString& name) {
  W* w = dialog.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

// Settings boxes are named after their field index, so index 4 looks up "text1_4".
QLineEdit* box(QWidget& d, int index) {
  return child<QLineEdit>(d, QString("text1_%1").arg(index));
}
std::string labelText(QWidget& d, const QString& name) {
  return child<QLabel>(d, name)->text().toStdString();
}

// Replaces a box's text with typed keys, as the operator does.
void retype(QLineEdit* edit, const QString& text) {
  // Deleting the selection empties the box first, so the typed keys replace the text instead of
  // adding to it. Sending key events runs the dialog's edit handlers, which setText would not do.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void click(QWidget& d, const char* button) {
  QTest::mouseClick(child<QPushButton>(d, button), Qt::LeftButton);
}

TEST(ScanSettingsDialog, LooksAsTheOperatorKnowsIt) {
  ScanSettingsRig rig;
  ScanSettingsDialog d(rig.context(), nullptr);
  EXPECT_EQ(d.windowTitle(), "Setup");
  EXPECT_TRUE(d.isModal());
  EXPECT_EQ(d.size(), QSize(383, 416));  // 5745 x 6240 twips
  EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  auto* tabs = child<QTabWidget>(d, "SSTab1");
  ASSERT_EQ(tabs->count(), 4);
  const char* titles[] = {"Scan Area", "Laser", "Speeds", "Advanced"};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(tabs->tabText(t).toStdString(), titles[t]);
  // The dialog opens on the second tab, Laser, not on the first.
  EXPECT_EQ(tabs->currentIndex(), 1);

  // Each box under its key, on its tab, in the tab's order from top to bottom.
  for (const SettingsField& f : settingsFields()) {
    SCOPED_TRACE(f.key);
    QLineEdit* edit = box(d, f.index);
    auto* label = child<QLabel>(d, QString("label1_%1").arg(f.index));
    EXPECT_EQ(label->text().toStdString(), f.key);
    // Each box's parent is itself a tab page, so indexOf finds the tab the field belongs to.
    EXPECT_EQ(tabs->indexOf(edit->parentWidget()), static_cast<int>(f.tab));
    EXPECT_EQ(edit->isHidden(), f.hidden);
    EXPECT_EQ(label->isHidden(), f.hidden);
  }
  // Box 5 sits above box 4, and box 4 sits above box 17. Box 11 stands to the right of box 6.
  EXPECT_LT(box(d, 5)->y(), box(d, 4)->y());
  EXPECT_LT(box(d, 4)->y(), box(d, 17)->y());
  EXPECT_LT(box(d, 6)->x(), box(d, 11)->x());
  EXPECT_TRUE(child<QCheckBox>(d, "Check1")->isHidden());

  EXPECT_EQ(labelText(d, "label1_55"), "Lens");
  auto* fine = child<QLineEdit>(d, "finepower");
  EXPECT_GT(fine->x(), box(d, kPowerBox)->x());
  EXPECT_EQ(fine->y(), box(d, kPowerBox)->y());

  auto* label3 = child<QLabel>(d, "Label3");
  EXPECT_EQ(label3->size(), QSize(355, 36));
  EXPECT_EQ(label3->text(), "");
  EXPECT_EQ(label3->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(label3->font().bold());

  EXPECT_EQ(child<QPushButton>(d, "Command1")->text(), "OK");
  EXPECT_EQ(child<QPushButton>(d, "Command2")->text(), "Cancel");
  // OK starts disabled and is enabled when the dialog is shown.
  EXPECT_FALSE(child<QPushButton>(d, "Command1")->isEnabled());
  d.show();
  EXPECT_TRUE(child<QPushButton>(d, "Command1")->isEnabled());
}

TEST(ScanSettingsDialog, OkWithoutChangesWritesTheFreshFileAndTheCaption) {
  ScanSettingsRig rig;
  rig.startProbe();
  ScanSettingsDialog d(rig.context(), nullptr);
  // As the shell runs it: modal, the operator's click arriving inside exec().
  QTimer::singleShot(0, &d, [&] { click(d, "Command1"); });
  // exec runs its own event loop, so the zero-delay click queued just before it lands while the
  // dialog is modal.
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(rig.scanCfg(), test::kFreshScanCfgAfterOk);
  EXPECT_EQ(rig.caption, mainCaption(1));
  EXPECT_FALSE(rig.newScan.newscancancel);
}

TEST(ScanSettingsDialog, TypedValuesAreCheckedAndWritten) {
  ScanSettingsRig rig;
  ScanSettingsDialog d(rig.context(), nullptr);
  d.show();
  auto* label3 = child<QLabel>(d, "Label3");
  // A speed of 100 brings the slow-scan warning. A resolution of 0.0002 brings the resolution
  // warning. Putting both back to ordinary values clears the label.
  retype(box(d, 4), "100");
  EXPECT_EQ(label3->text().toStdString(), kSlowScanWarning);
  retype(box(d, 2), "0.0002");
  EXPECT_EQ(label3->text().toStdString(), kResolutionWarning);
  retype(box(d, 2), "0.01");
  retype(box(d, 4), "650");
  EXPECT_EQ(label3->text(), "");

  // The coarse power " 10" (leading space included) and the fine power "50" combine into "10.50"
  // in the file and 10.5 in the settings.
  retype(box(d, kPowerBox), " 10");
  retype(child<QLineEdit>(d, "finepower"), "50");
  click(d, "Command1");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(rig.written("Power Level"), "10.50");
  EXPECT_EQ(rig.written("Scan Speed(max)"), "650");
  EXPECT_FLOAT_EQ(rig.settings.powerLevel, 10.5f);
}

TEST(ScanSettingsDialog, TheJogDialogsPowerIsShown) {
  ScanSettingsRig rig;
  // The power left by the jog dialog fills the power box and the fine power box when the dialog is
  // built.
  rig.newScan.jogpower = 12;
  rig.newScan.finepowerlevel = 3;
  ScanSettingsDialog d(rig.context(), nullptr);
  EXPECT_EQ(box(d, kPowerBox)->text(), "12");
  EXPECT_EQ(child<QLineEdit>(d, "finepower")->text(), "3");
}

TEST(ScanSettingsDialog, ALensPickedFromTheListIsActiveAndCancelPutsTheFilesLensBack) {
  ScanSettingsRig rig;
  rig.startProbe();
  ScanSettingsDialog d(rig.context(), nullptr);
  d.show();
  auto* combo = child<QComboBox>(d, "Combo1");
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(1), "F=250mm");
  // Nothing chosen: the list shows the file's text.
  EXPECT_EQ(combo->currentIndex(), -1);
  // With no item chosen, the placeholder shows the lens text from the file.
  EXPECT_EQ(combo->placeholderText(), " f = 250");

  combo->setFocus();
  // Down from index -1 selects item 0, which activates lens 2 and fills the three lens labels.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(rig.library.activatedLenses, std::vector<int>{2});
  EXPECT_EQ(labelText(d, "Label2_0"), "Lens Number: 2");
  EXPECT_EQ(labelText(d, "Label2_1"), "Min Distance: 20mm");
  EXPECT_EQ(labelText(d, "Label2_2"), "Max Distance: 40mm");

  // Cancel activates lens 3 after lens 2, putting the file's lens back. The config file stays at
  // its defaults.
  click(d, "Command2");
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(rig.newScan.newscancancel);
  EXPECT_EQ(rig.library.activatedLenses, (std::vector<int>{2, 3}));
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
}

// The close box leaves New Scan going; Escape means Cancel and stops it.
// Neither writes the file, and both put the file's lens back.
TEST(ScanSettingsDialog, TheCloseBoxKeepsNewScanAndEscapeCancelsIt) {
  // Each pass uses a fresh rig, so the close-box run cannot affect the Escape run.
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "close box");
    ScanSettingsRig rig;
    rig.startProbe();
    ScanSettingsDialog d(rig.context(), nullptr);
    d.show();
    auto* combo = child<QComboBox>(d, "Combo1");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    retype(box(d, 0), "0.5");
    if (escape)
      QTest::keyClick(box(d, 0), Qt::Key_Escape);
    else
      d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Only Escape sets newscancancel. Both paths leave the file and the lens as they were.
    EXPECT_EQ(rig.newScan.newscancancel, escape);
    EXPECT_EQ(rig.library.activatedLenses, (std::vector<int>{2, 3}));
    EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
  }
}

TEST(ScanSettingsDialog, EnterInABoxDoesNotPressOk) {
  ScanSettingsRig rig;
  ScanSettingsDialog d(rig.context(), nullptr);
  d.show();
  retype(box(d, 0), "0.5");
  // Return in a box neither closes the dialog nor writes the file.
  QTest::keyClick(box(d, 0), Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
}

TEST(ScanSettingsDialog, DuringAScanItOnlyShowsTheSettings) {
  ScanSettingsRig rig;
  rig.startProbe();
  // Scanning is set before the dialog is built. The dialog then opens read-only: OK is disabled,
  // the lens list is empty, and Cancel activates no lens.
  rig.flags.scanning = true;
  ScanSettingsDialog d(rig.context(), nullptr);
  d.show();
  EXPECT_FALSE(child<QPushButton>(d, "Command1")->isEnabled());
  EXPECT_EQ(labelText(d, "Label3"), kScanRunningWarning);
  EXPECT_EQ(labelText(d, "Label2_1"), "(N/A during scan)");
  auto* combo = child<QComboBox>(d, "Combo1");
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(combo->placeholderText(), " f = 250");
  click(d, "Command2");
  EXPECT_TRUE(rig.newScan.newscancancel);
  EXPECT_TRUE(rig.library.activatedLenses.empty());
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
}

TEST(ScanSettingsDialog, AFolderThatCannotBeWrittenKeepsTheFileAndTheDialogOpen) {
  ScanSettingsRig rig;
  ScanSettingsDialog d(rig.context(), nullptr);
  d.show();
  retype(box(d, 0), "0.5");
  // This message is expected exactly once, for the click made while the folder is read-only.
  // ReadOnlyFolder makes the folder writable again when its scope ends.
  rig.op.expect("Could not write " + scanCfgPath(rig.folder.path()) + ": Permission denied");
  {
    test::ReadOnlyFolder readOnly(rig.folder.path());
    click(d, "Command1");
  }
  rig.op.verifyDone();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(rig.scanCfg(), defaultScanCfg("1"));
  // The operator's edit is still there for a second try.
  click(d, "Command1");
  // The second click, with the folder writable again, writes the edit that was kept.
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(rig.written("X size"), "0.5");
}

}  // namespace
}  // namespace qv

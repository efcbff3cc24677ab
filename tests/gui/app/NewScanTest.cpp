// New Scan from the File menu through the real jog and Scan Settings dialogs,
// on the simulated machine in virtual time, as an operator makes it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "GuiSteps.h"
#include "MachineFolder.h"
#include "ScriptedOperator.h"
#include "app/MainWindow.h"
#include "app/StatusStripWidget.h"
#include "config/ScanSettingsDialog.h"
#include "data/ScanFileReader.h"
#include "jog/JogDialog.h"
#include "preview/Preview.h"
#include "scan/ScanPlan.h"
#include "shell/Session.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::MachineFolder;
using test::ScriptedOperator;
using test::button;
using test::whenModal;
using test::zeroAllThen;

int yellowPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(255, 255, 0)) ++n;
  return n;
}

TEST(NewScanWindows, TheWholeRoadWritesTheFileAndDrawsThePoints) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  op.verifyDone();
  Session& s = w.session();
  const fs::path file = folder / "part.dat";
  op.expectSaveFile(file.string());
  const ScanArea area = scanAreaOf(s.settings);
  op.expectBox({scanInfoText(planScan(area, s.settings)), Buttons::OkCancel, Icon::Information, 0, {}},
               Answer::Ok);
  zeroAllThen("ExitJog");
  whenModal<ScanSettingsDialog>([](ScanSettingsDialog* d) {
    QPushButton* ok = button(d, "Command1");
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  w.entry("scanmenu")->trigger();
  op.verifyDone();

  EXPECT_TRUE(s.zero.zaxiszeroed);
  EXPECT_EQ(w.statusStrip()->message(), "Scan Completed");
  EXPECT_EQ(s.dataFileName, file.string());
  HeightGrid written;
  ASSERT_TRUE(readScanFile(file, written, op));
  EXPECT_EQ(written.gridrows, s.grid.gridrows);
  EXPECT_GT(written.gridrows, 1);
  // The preview came up for the scan and holds a dot for every sample drawn.
  ASSERT_NE(w.preview().window(), nullptr);
  EXPECT_TRUE(w.preview().window()->isVisible());
  EXPECT_GT(yellowPixels(w.preview().image()), 100);
  // The File menu now offers Re-Scan and Save As for the new file.
  emit w.menu("filemenu")->aboutToShow();
  EXPECT_TRUE(w.entry("rescanmenu")->isEnabled());
  EXPECT_TRUE(w.entry("savemenu")->isEnabled());
}

TEST(NewScanWindows, CancelInTheJogDialogKeepsTheOldNameAndFile) {
  MachineFolder folder;
  folder.write("old.dat", "kept");
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  op.expectSaveFile((folder / "old.dat").string());
  zeroAllThen("Command5");  // Cancel
  w.entry("scanmenu")->trigger();
  op.verifyDone();
  EXPECT_EQ(w.session().dataFileName, "");
  EXPECT_EQ(folder.read("old.dat"), "kept");
  EXPECT_EQ(w.preview().window(), nullptr) << "no scan, no preview";
}

}  // namespace
}  // namespace qv

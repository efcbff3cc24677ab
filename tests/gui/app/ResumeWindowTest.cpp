// From the window alone: the scan options switched on in Setup, the probe
// calibrated there, a resumable New Scan interrupted from the File menu and
// finished with Resume Scan, on the simulated machine in virtual time; the
// data file is the one the command line makes with the same configuration.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "GuiSteps.h"
#include "MachineFolder.h"
#include "ScriptedOperator.h"
#include "app/MainWindow.h"
#include "app/StatusStripWidget.h"
#include "config/DefaultFiles.h"
#include "config/ScanSettingsDialog.h"
#include "config/SettingsFile.h"
#include "data/ResumeRecord.h"
#include "data/ScanFileReader.h"
#include "platform/SilentOperator.h"
#include "scan/CalibrationDialog.h"
#include "scan/ScanPlan.h"
#include "shell/Session.h"
#include "shell/ShellCommands.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::MachineFolder;
using test::ScriptedOperator;
using test::TempFolder;
using test::button;
using test::whenModal;
using test::zeroAllThen;

constexpr char kAbort[] = "Are you sure you want to abort the scan?";

void okSettings() {
  whenModal<ScanSettingsDialog>(
      [](ScanSettingsDialog* d) { QTest::mouseClick(button(d, "Command1"), Qt::LeftButton); });
}

// The simulated probe kept in step with the card's servo samples and its
// noise fixed by the spot: every stroke then samples the same points with the
// same noise whatever the program did before it (the jog dialog's readings,
// the interruption, a second homing), so that the two programs' files can be
// compared byte for byte. With the probe on its own clock they differ in the
// last decimal where a stroke met the servo samples at another phase.
TEST(ResumeFromTheWindow, InterruptedAndResumedScanIsTheCommandLinesScan) {
  MachineFolder folder({"Surface y = -0.15", "Probe clock = servo", "Probe noise from = spot"});
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  op.verifyDone();
  Session& s = w.session();

  // Setup > Scan Settings, the Options tab: placing, serpentine and the
  // resumable New Scan switched on by clicks, the latency calibrated over
  // the relief and taken into use.
  whenModal<ScanSettingsDialog>([](ScanSettingsDialog* d) {
    d->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(4);
    for (const char* name : {"TruePositions", "Serpentine", "ResumableNewScan"}) {
      auto* box = d->findChild<QCheckBox*>(name);
      ASSERT_NE(box, nullptr) << name;
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    whenModal<CalibrationDialog>([](CalibrationDialog* c) {
      QTest::mouseClick(button(c, "Start"), Qt::LeftButton);
      QTest::mouseClick(button(c, "UseIt"), Qt::LeftButton);
    });
    QTest::mouseClick(button(d, "Calibrate"), Qt::LeftButton);
    QTest::mouseClick(button(d, "Command1"), Qt::LeftButton);
  });
  w.entry("setupmenu")->trigger();
  ASSERT_TRUE(s.control.scanOptions.truePositions && s.control.scanOptions.serpentine);
  std::string latency;
  ASSERT_TRUE(findsetting(folder.read(kControlCfg), "PROBE LATENCY MS", latency));
  EXPECT_GT(std::stod(latency), 0);

  // New Scan, made resumable, interrupted from the File menu after row 5.
  const fs::path file = folder / "part.dat";
  const ScanArea area = scanAreaOf(s.settings);
  const ScanPlan plan = planScan(area, s.settings, true);
  const MessageBox info{scanInfoText(plan), Buttons::OkCancel, Icon::Information, 0, {}};
  op.expectSaveFile(file.string());
  zeroAllThen("ExitJog");
  okSettings();
  op.expectBox({ShellCommands::kResumableQuestion, Buttons::YesNoCancel, Icon::Question, 0, {}},
               Answer::Yes);
  op.expectBox(info, Answer::Ok);
  op.expect(kAbort, Buttons::YesNo, Answer::Yes);
  QTimer watch;
  bool asked = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!asked && s.flags.scanning && s.scanState.lastrow >= 5) {
      asked = true;
      emit w.menu("filemenu")->aboutToShow();
    }
  });
  watch.start(0);
  w.entry("scanmenu")->trigger();
  watch.stop();
  op.verifyDone();
  ASSERT_EQ(w.statusStrip()->message(), "Scan Interrupted");
  HeightGrid cut;
  SilentOperator quiet;
  const ScanFileRows rows = readScanFileLeniently(file, cut, quiet);
  ASSERT_TRUE(rows.read && rows.cutShort());
  const std::string kept = folder.read("part.dat").substr(0, rows.heldBytes);
  const std::string cutFile = folder.read("part.dat");
  const std::string cutRecord = folder.read(resumeRecordFile("part.dat").string());

  // File > Resume Scan... finishes it.
  op.expectOpenFile(file.string());
  op.expectBox({ShellCommands::resumeplan(file.string(), rows.held, cut.gridrows),
                Buttons::OkCancel, Icon::Question, 0, {}},
               Answer::Ok);
  op.expectBox({scanInfoText(resumedFrom(plan, rows.held)), Buttons::OkCancel, Icon::Information,
                0, {}},
               Answer::Ok);
  emit w.menu("filemenu")->aboutToShow();
  ASSERT_TRUE(w.entry("resumemenu")->isEnabled());
  w.entry("resumemenu")->trigger();
  op.verifyDone();
  EXPECT_EQ(w.statusStrip()->message(), "Scan Completed");
  const std::string resumed = folder.read("part.dat");
  EXPECT_EQ(resumed.substr(0, kept.size()), kept);

  // The command line with the same files: one scan homed first as the
  // window's was, then the window's cut file resumed.
  TempFolder app, out;
  test::copyProgram(app.path());
  for (const char* name : {kScanCfg, kControlCfg, "sim.cfg", "recovery.dat"})
    app.write(name, folder.read(name));
  fs::copy_file(app / "fifo.ethernet", app / "fifo.dll", fs::copy_options::overwrite_existing);
  const std::string cli = (app / "quorvane-cli").string() + " scan " + (out / "part.dat").string();
  const std::string appDir = " --app-dir " + app.path().string();
  ASSERT_EQ(test::run(cli + " --home" + appDir, out), 0) << out.read("stderr.txt");
  EXPECT_EQ(resumed, out.read("part.dat")) << "scan --home";
  out.write("part.dat", cutFile);
  out.write(resumeRecordFile("part.dat").string(), cutRecord);
  ASSERT_EQ(test::run(cli + " --resume" + appDir, out), 0) << out.read("stderr.txt");
  EXPECT_EQ(resumed, out.read("part.dat")) << "scan --resume";
}

// Setup's Options tab, Calibrate...: the probe over the relief's slope, the
// calibration run from the window with its progress, and "Use it" writes the
// simulated motors' lag (one servo sample, 0.341 ms) into control.cfg.
TEST(ResumeFromTheWindow, CalibrateFromTheOptionsTab) {
  MachineFolder folder({"Surface y = -0.15"});
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  std::vector<int> bar;
  whenModal<ScanSettingsDialog>([&](ScanSettingsDialog* d) {
    d->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(4);
    whenModal<CalibrationDialog>([&](CalibrationDialog* c) {
      auto* progress = c->findChild<QProgressBar*>("Progress");
      QObject::connect(progress, &QProgressBar::valueChanged, [&](int v) { bar.push_back(v); });
      QTest::mouseClick(button(c, "Start"), Qt::LeftButton);
      EXPECT_TRUE(button(c, "UseIt")->isEnabled()) << c->findChild<QLabel*>("Text")->text().toStdString();
      QTest::mouseClick(button(c, "UseIt"), Qt::LeftButton);
    });
    QTest::mouseClick(button(d, "Calibrate"), Qt::LeftButton);
    QTest::mouseClick(button(d, "Command2"), Qt::LeftButton);  // Cancel: the latency stays
  });
  w.entry("setupmenu")->trigger();
  op.verifyDone();
  EXPECT_EQ(bar.size(), 2u * LatencyCalibration::kDefaultPairs) << "a step for every stroke";
  std::string line;
  ASSERT_TRUE(findsetting(folder.read(kControlCfg), "PROBE LATENCY MS", line));
  EXPECT_NEAR(std::stod(line), 2048 / 6.0e3, 0.05 * 2048 / 6.0e3);
  EXPECT_DOUBLE_EQ(w.session().control.scanOptions.latencyMs, std::stod(line));
}

}  // namespace
}  // namespace qv

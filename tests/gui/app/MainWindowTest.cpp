// The main window as a user meets it: start-up with its progress box, the
// menus, the status strip and closing, on the simulated machine.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <cmath>
#include <filesystem>
#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "MachineFolder.h"
#include "ScriptedOperator.h"
#include "app/MainWindow.h"
#include "app/StartupProgressBox.h"
#include "app/StatusStripWidget.h"
#include "jog/ProbeReadout.h"
#include "jog/ZeroCommands.h"
#include "preview/Preview.h"
#include "scan/ScanPlan.h"
#include "shell/Session.h"

namespace qv {
namespace {

using test::MachineFolder;
using test::ScriptedOperator;

constexpr char kAbort[] = "Are you sure you want to abort the scan?";

QStringList captions(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions()) out << (a->isSeparator() ? "-" : a->text());
  return out;
}

TEST(MainWindowMenus, CaptionsAsStoredWithEveryEntryBetweenSeparators) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  struct Case {
    const char* name;
    QString caption;
    QStringList entries;
  };
  const Case cases[] = {
      {"filemenu",
       "       &File         ",
       {"-", "&New Scan", "-", "&Re-Scan", "-", "&Open Scan", "-", "Save &As", "-",
        "Res&ume Scan...", "-", "E&xit", "-"}},
      {"setuptopmenu", "       Set&up        ", {"-", "&Scan Settings", "-"}},
      {"jogtopmenu", "       &Jog         ", {"-", "&Jog Machine", "-"}},
      {"viewmenu",
       "      &View       ",
       {"-", "&Scan Preview", "-", "Zoom &In", "-", "Zoom &Out", "-", "Zoom &Fit", "-",
        "I&sometric", "-", "S&urface View", "-"}},
      {"helpmenu", "       &Help         ", {"-", "&About Quorvane", "-"}},
  };
  QStringList order;
  for (const QAction* a : w.menuBar()->actions()) order << a->text();
  ASSERT_EQ(order.size(), 5);
  for (size_t k = 0; k < 5; ++k) {
    const Case& c = cases[k];
    const QMenu* m = w.menu(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(order[static_cast<int>(k)], c.caption) << "blanks kept, order kept";
    EXPECT_EQ(m->title(), c.caption);
    EXPECT_EQ(captions(m), c.entries) << c.name;
  }
  EXPECT_EQ(w.objectName(), "MDIForm1");
}

TEST(MainWindowMenus, FileAndViewEnablingWhenTheyOpen) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  auto open = [&](const char* name) { emit w.menu(name)->aboutToShow(); };
  open("filemenu");
  EXPECT_TRUE(w.entry("scanmenu")->isEnabled());
  EXPECT_TRUE(w.entry("openmenu")->isEnabled());
  EXPECT_TRUE(w.entry("resumemenu")->isEnabled());
  EXPECT_FALSE(w.entry("rescanmenu")->isEnabled());
  EXPECT_FALSE(w.entry("savemenu")->isEnabled());
  open("viewmenu");
  EXPECT_TRUE(w.entry("viewscanpreviewmenu")->isEnabled());
  for (const char* z : {"viewzoominmenu", "viewzoomoutmenu", "viewzoom100menu", "viewisometricmenu"})
    EXPECT_FALSE(w.entry(z)->isEnabled()) << z;

  w.session().dataFileName = (folder / "a.dat").string();
  w.session().flags.havedata = true;
  open("filemenu");
  EXPECT_TRUE(w.entry("rescanmenu")->isEnabled());
  EXPECT_TRUE(w.entry("savemenu")->isEnabled());
  open("viewmenu");
  for (const char* z : {"viewzoominmenu", "viewzoomoutmenu", "viewzoom100menu", "viewisometricmenu"})
    EXPECT_TRUE(w.entry(z)->isEnabled()) << z;

  // During a scan the File menu asks first and offers nothing that would
  // start a scan, read a file or export.
  w.session().flags.scanning = true;
  op.expect(kAbort, Buttons::YesNo, Answer::No);
  open("filemenu");
  op.verifyDone();
  for (const char* e : {"scanmenu", "rescanmenu", "openmenu", "savemenu", "resumemenu"})
    EXPECT_FALSE(w.entry(e)->isEnabled()) << e;
  EXPECT_TRUE(w.entry("exitmenu")->isEnabled());
  w.session().flags.scanning = false;
}

TEST(StatusStrip, ShowProgressClampsAndRepaintsOnlyWhenTheBarChanges) {
  StatusStripWidget strip;
  struct Case {
    float fraction;
    int width;  // pixels: fraction x (1905 - 15) twips
    const char* percent;
  };
  const Case cases[] = {
      {-0.5f, 0, ""}, {0.0f, 0, ""}, {0.37f, 47, "37%"}, {1.0f, 126, "100%"}, {1.7f, 126, "100%"}};
  std::vector<int> repaints;
  for (const Case& c : cases) {
    strip.showprogress(c.fraction);
    EXPECT_EQ(strip.barWidth(), c.width) << c.fraction;
    EXPECT_EQ(strip.percent().toStdString(), c.percent) << c.fraction;
    repaints.push_back(strip.percentRepaints());
  }
  // From the 1-pixel start: -0.5 changes the bar, 0 does not, 0.37 and 1 do, 1.7 does not.
  EXPECT_EQ(repaints, (std::vector<int>{1, 1, 2, 3, 3}));
  strip.showstatus("Reading...");
  EXPECT_EQ(strip.message(), "Reading...");
}

// The note follows the message in the strip, and the next message clears it.
TEST(StatusStrip, ANoteFollowsTheMessageUntilTheNextMessage) {
  StatusStripWidget strip;
  strip.resize(1000, strip.height());
  strip.show();
  auto* label = strip.findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  strip.showstatus("Scanning...");
  strip.shownote("12 s left");
  EXPECT_EQ(label->text(), "Scanning...   12 s left");
  EXPECT_EQ(strip.message(), "Scanning...");
  strip.shownote("11 s left");
  EXPECT_EQ(label->text(), "Scanning...   11 s left");
  strip.showstatus("Scan Completed");
  EXPECT_EQ(label->text(), "Scan Completed");
  EXPECT_EQ(strip.note(), "");
  strip.showstatus("");
  strip.shownote("X 0.3 x Y 0.3 in, 30 rows x 31 columns, z 0.0000 to 0.1000 in");
  EXPECT_EQ(label->text(), "X 0.3 x Y 0.3 in, 30 rows x 31 columns, z 0.0000 to 0.1000 in");
  // The whole line shows: the label reaches the strip's end.
  EXPECT_GE(label->width(), label->sizeHint().width());
}

// WCAG's contrast ratio of two colours.
double contrast(QColor a, QColor b) {
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The percentage reads on the well before the bar reaches it and on the bar.
TEST(StatusStrip, ThePercentageReadsOnTheWellAndOnTheBar) {
  StatusStripWidget strip;
  strip.resize(1000, strip.height());
  strip.show();
  strip.showprogress(0.1f);
  const QImage image = strip.grab().toImage();
  auto* percent = strip.findChild<QLabel*>("Label2");
  auto* bar = strip.findChild<QWidget*>("Shape1");
  ASSERT_NE(percent, nullptr);
  ASSERT_NE(bar, nullptr);
  const QPoint at = percent->mapTo(&strip, percent->rect().center());
  const QColor well = image.pixelColor(at.x(), 2 + strip.findChild<QWidget*>("Picture3")->y());
  const QColor barColour = bar->palette().color(QPalette::Window);
  // The text's colour is the darkest (or lightest) pixel in the label's middle row.
  QColor text = well;
  for (int x = percent->mapTo(&strip, QPoint(0, 0)).x(); x < at.x() + percent->width() / 2; ++x) {
    const QColor c = image.pixelColor(x, at.y());
    if (contrast(c, well) > contrast(text, well)) text = c;
  }
  EXPECT_GE(contrast(text, well), 3.0) << text.name().toStdString() << " on "
                                       << well.name().toStdString();
  EXPECT_GE(contrast(text, barColour), 3.0) << text.name().toStdString() << " on "
                                            << barColour.name().toStdString();
}

QImage iconImage(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

// Maximised and inside the screen's working area, with the program's icon on
// the window and on the preview inside it (not Qt's).
TEST(MainWindowStartup, MaximisedInsideTheScreenWithTheProgramsIcon) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  EXPECT_TRUE(w.isMaximized());
  const QRect screen = w.screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(w.frameGeometry()))
      << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on "
      << screen.width() << "x" << screen.height();
  EXPECT_GT(w.width() * 2, screen.width()) << "far bigger than its designed 760 x 554";

  const QImage own = iconImage(QIcon(":/icons/quorvane.png"));
  ASSERT_FALSE(own.isNull()) << "the icon is built into the program";
  EXPECT_EQ(iconImage(w.windowIcon()), own);
  w.entry("viewscanpreviewmenu")->trigger();
  const QMdiSubWindow* preview = w.workspace()->activeSubWindow();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(iconImage(preview->windowIcon()), own);
}

// Help > About names the version and the libraries: the simulated machine's,
// with the variant of the probe library the folder holds.
TEST(MainWindowHelp, AboutNamesTheVersionAndTheSimulatedLibraries) {
  for (const char* variant : {"ethernet", "parallel"}) {
    // The parallel probe answers at its port's address.
    MachineFolder folder({}, variant[0] == 'e' ? "1" : "&H378");
    std::filesystem::copy_file(std::string(QUORVANE_APP_DIR) + "/fifo." + variant,
                               folder / "fifo.dll",
                               std::filesystem::copy_options::overwrite_existing);
    ScriptedOperator op;
    MainWindow w(folder.path(), op, {.virtualTime = true});
    w.start();
    op.expectBox({"Quorvane v1.0\n"
                  "Turns a CNC machine with a laser probe into a surface scanner.\n\n"
                  "Card library varnekpnp.dll: the simulated machine\n"
                  "Probe library fifo.dll: the simulated probe (" +
                      std::string(variant) +
                      " variant)\n\n"
                      "Application folder: " +
                      folder.path().string(),
                  Buttons::Ok, Icon::Information, 0, {}},
                 Answer::Ok);
    w.entry("aboutmenu")->trigger();
    op.verifyDone();
  }
}

// Ctrl+N, Ctrl+O and Ctrl+S run New Scan, Open Scan and Save As, also after
// the File menu has shown them disabled; the commands still refuse what
// cannot be done (nothing to save).
TEST(MainWindowKeys, CtrlNOAndSRunTheFileCommands) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  // The keys belong to the File entries; Qt hands a key to its entry's
  // command when the window is active, which a loaded test machine may give
  // late, so each entry is asked for its key and then run as the key runs it.
  const std::pair<const char*, QKeySequence> keys[] = {
      {"scanmenu", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"openmenu", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"savemenu", QKeySequence(Qt::CTRL | Qt::Key_S)}};
  for (const auto& [name, key] : keys) {
    EXPECT_EQ(w.entry(name)->shortcut(), key) << name;
    EXPECT_EQ(w.entry(name)->shortcutContext(), Qt::WindowShortcut) << name;
  }
  auto press = [&](const char* name) {
    ASSERT_TRUE(w.entry(name)->isEnabled()) << name << ": its key would do nothing";
    w.entry(name)->trigger();
  };
  emit w.menu("filemenu")->aboutToShow();  // Save As disabled: no data
  emit w.menu("filemenu")->aboutToHide();

  press("savemenu");  // nothing to save: no dialog
  op.verifyDone();
  op.expectSaveFile(std::nullopt);
  press("scanmenu");
  op.verifyDone();
  op.expectOpenFile(std::nullopt);
  press("openmenu");
  op.verifyDone();
  w.session().dataFileName = (folder / "a.dat").string();
  w.session().flags.havedata = true;
  op.expectSaveFile(std::nullopt);
  press("savemenu");
  op.verifyDone();
  ASSERT_EQ(op.fileChoices.size(), 3u);
  EXPECT_EQ(op.fileChoices[0].title, "New Scan");
  EXPECT_EQ(op.fileChoices[1].title, "Open Scan");
  EXPECT_EQ(op.fileChoices[2].title, "Save As");
}

// Start-up as the probe and the controller answer.
TEST(MainWindowStartup, ProgressBoxAndCaptionFollowTheProbeAndTheController) {
  struct Case {
    const char* what;
    std::initializer_list<std::string> sim;
    const char* scanport;
    const char* message;
    int square;
    std::uint32_t colour;
    const char* captionEnd;
    bool cardOpen;
  };
  const Case cases[] = {
      {"no probe answers", {"Fault probe silent = True"}, "0",
       "Could not Auto-detect laser controller.  Make sure it is powered and connected.", 495,
       0x000080FF, "     Parallel Scanner", true},
      {"ethernet probe", {}, "1", nullptr, 2535, 0x0000C000, "     Ethernet Scanner", true},
  };
  for (const Case& c : cases) {
    MachineFolder folder(c.sim, c.scanport);
    ScriptedOperator op;
    if (c.message) op.expect(c.message);
    MainWindow w(folder.path(), op, {.virtualTime = true});
    w.start();
    op.verifyDone();
    EXPECT_EQ(w.progressBox()->squareTwips(), c.square) << c.what;
    EXPECT_EQ(w.progressBox()->colour(), c.colour) << c.what;
    EXPECT_EQ(w.progressBox()->label(), "Initializing CNC");
    EXPECT_FALSE(w.progressBox()->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QString("Quorvane v1.0") + c.captionEnd) << c.what;
    EXPECT_EQ(w.session().cardOpen(), c.cardOpen);
    EXPECT_FALSE(op.busy) << "the normal pointer is back";
    // The window is usable: File and View open with their entries.
    emit w.menu("filemenu")->aboutToShow();
    EXPECT_TRUE(w.entry("scanmenu")->isEnabled());
    EXPECT_TRUE(w.entry("openmenu")->isEnabled());
    emit w.menu("viewmenu")->aboutToShow();
    EXPECT_TRUE(w.entry("viewscanpreviewmenu")->isEnabled());
  }
}

TEST(MainWindowStartup, ANonZeroControllerAddressOpensNoCardAndSaysNothing) {
  MachineFolder folder;
  std::string cfg = folder.read("scan.cfg");
  cfg.replace(cfg.find("Controller Address = 0"), 22, "Controller Address = 300");
  folder.write("scan.cfg", cfg);
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  op.verifyDone();
  EXPECT_FALSE(w.session().cardOpen());
  w.close();
  EXPECT_FALSE(w.isVisible());
}

// Closing during a scan: No changes nothing, Yes ends the scan after its line
// and the window stays; a second close then closes.
TEST(MainWindowClosing, DuringAScanTheQuestionThenASecondClose) {
  MachineFolder folder;
  ScriptedOperator op;
  MainWindow w(folder.path(), op, {.virtualTime = true});
  w.start();
  Session& s = w.session();
  MeasurementRecord r{};
  const bool read = s.probe.FifoReadMeasurement(r) != 0;
  ZeroCommands(s.servo.homing, s.zero).zeroall(probeReadout(read, r, s.probe.lensmin, s.probe.lensmax));
  s.dataFileName = (folder / "a.dat").string();
  const ScanArea area = scanAreaOf(s.settings);
  op.expectBox({scanInfoText(planScan(area, s.settings)), Buttons::OkCancel, Icon::Information, 0, {}},
               Answer::Ok);
  op.expect(kAbort, Buttons::YesNo, Answer::No);
  op.expect(kAbort, Buttons::YesNo, Answer::Yes);
  std::vector<bool> visibleAfter;
  // The closes arrive while the scan lets events run, one per event run.
  QTimer::singleShot(0, &w, [&] {
    w.close();
    visibleAfter.push_back(w.isVisible());
    QTimer::singleShot(0, &w, [&] {
      w.close();
      visibleAfter.push_back(w.isVisible());
    });
  });
  w.entry("rescanmenu")->trigger();
  op.verifyDone();
  EXPECT_EQ(visibleAfter, (std::vector<bool>{true, true}));
  EXPECT_FALSE(s.flags.scanning);
  EXPECT_TRUE(s.cardOpen());
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(s.cardOpen()) << "drives and outputs off, the card closed";
}

}  // namespace
}  // namespace qv

// The main window's commands without the window, on the simulated machine in
// virtual time: the menus' enabling, the abort question, Open Scan, Save As,
// New Scan and Re-Scan, and closing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MachineFolder.h"
#include "RecordedPorts.h"
#include "ScriptedOperator.h"
#include "data/GridExport.h"
#include "data/GridSummary.h"
#include "data/ScanFileReader.h"
#include "jog/JogController.h"
#include "jog/ProbeReadout.h"
#include "jog/ZeroCommands.h"
#include "platform/EventPump.h"
#include "platform/FileLock.h"
#include "platform/SharedLibrary.h"
#include "platform/StatusStrip.h"
#include "preview/PreviewCanvas.h"
#include "config/ScanSettings.h"
#include "scan/ScanPlan.h"
#include "shell/Session.h"
#include "shell/ShellCommands.h"
#include "shell/ShellWindows.h"
#include "shell/StartupProgress.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::MachineFolder;
using test::HookedEvents;
using test::ScriptedOperator;
using test::StatusRecord;

const fs::path kGolden = fs::path(QUORVANE_SOURCE_DIR) / "tests/unit/data/golden";
constexpr char kAbort[] = "Are you sure you want to abort the scan?";

// The dialogs and the preview as the commands see them: what each step does
// is the test's to say.
class WindowScript final : public ShellWindows {
 public:
  bool showjog() override {
    calls.push_back("jog");
    return jog ? jog() : true;
  }
  void showsettings() override {
    calls.push_back("settings");
    if (settings) settings();
  }
  void showpreview() override { calls.push_back("preview"); }
  void requestrefit() override { calls.push_back("refit"); }
  std::function<bool()> jog;
  std::function<void()> settings;
  std::vector<std::string> calls;
};

// A started program on the simulated machine.
struct Shell {
  explicit Shell(MachineFolder& folder)
      : session(folder.path(), op, events, progress, {.virtualTime = true}),
        commands(session, windows, status, canvas) {
    session.startProbe();
    session.startController();
  }
  // Zero ALL with the probe's reading, as the jog dialog makes it.
  void zeroAll() {
    MeasurementRecord r{};
    const bool ok = session.probe.FifoReadMeasurement(r) != 0;
    ZeroCommands(session.servo.homing, session.zero)
        .zeroall(probeReadout(ok, r, session.probe.lensmin, session.probe.lensmax));
  }
  // A resume's box tells the time of the rows from `firstRow` on.
  MessageBox scanInfo(int firstRow = 0) const {
    const ScanPlan plan = planScan(scanAreaOf(session.settings), session.settings);
    return {scanInfoText(resumedFrom(plan, firstRow)), Buttons::OkCancel, Icon::Information, 0,
            {}};
  }

  ScriptedOperator op;
  HookedEvents events;
  NoStartupProgress progress;
  StatusRecord status;
  test::PlotCount canvas;
  WindowScript windows;
  Session session;
  ShellCommands commands;
};

TEST(ShellMenus, FileEntriesFollowTheDataFileNameAndTheScan) {
  MachineFolder folder;
  Shell shell(folder);
  struct Case {
    std::string name;
    bool scanning;
    bool rescanAndSave;
    bool newAndOpen;
  };
  const Case cases[] = {{"", false, false, true},
                        {"/tmp/a.dat", false, true, true},
                        // While a scan runs nothing that starts a scan, reads into the
                        // grid or exports a half-filled one can be chosen.
                        {"/tmp/a.dat", true, false, false}};
  for (const Case& c : cases) {
    shell.session.dataFileName = c.name;
    shell.session.flags.scanning = c.scanning;
    shell.session.flags.stopredraw = false;
    if (c.scanning) shell.op.expect(kAbort, Buttons::YesNo, Answer::No);
    const ShellCommands::FileMenu m = shell.commands.filemenu();
    shell.op.verifyDone();
    EXPECT_EQ(m.rescan, c.rescanAndSave) << c.name << c.scanning;
    EXPECT_EQ(m.save, c.rescanAndSave) << c.name << c.scanning;
    EXPECT_EQ(m.newscan, c.newAndOpen);
    EXPECT_EQ(m.open, c.newAndOpen);
    EXPECT_EQ(m.resume, c.newAndOpen);
    // Opening the menu stops a redraw only when no scan runs.
    EXPECT_EQ(shell.session.flags.stopredraw, !c.scanning);
    EXPECT_FALSE(shell.session.flags.abortscan);
  }
}

TEST(ShellMenus, TheAbortQuestionAndClosingDuringAScan) {
  MachineFolder folder;
  Shell shell(folder);
  shell.session.flags.scanning = true;
  const MessageBox question{kAbort, Buttons::YesNo, Icon::Question, 1, {}};
  shell.op.expectBox(question, Answer::No);
  EXPECT_FALSE(shell.commands.queryclose());
  EXPECT_FALSE(shell.session.flags.abortscan);
  shell.op.expectBox(question, Answer::Yes);
  EXPECT_FALSE(shell.commands.queryclose()) << "the window stays while the scan ends its line";
  EXPECT_TRUE(shell.session.flags.abortscan);
  // The Jog menu asks the same and opens nothing.
  shell.session.flags.abortscan = false;
  shell.op.expectBox(question, Answer::Yes);
  shell.commands.jogmenu();
  EXPECT_TRUE(shell.session.flags.abortscan);
  EXPECT_TRUE(shell.windows.calls.empty());
  shell.session.flags.scanning = false;
  EXPECT_TRUE(shell.commands.queryclose());
  shell.op.verifyDone();
}

TEST(ShellMenus, ZoomEntriesNeedDataOrAScan) {
  MachineFolder folder;
  Shell shell(folder);
  EXPECT_FALSE(shell.commands.zoomenabled());
  shell.session.flags.scanning = true;
  EXPECT_TRUE(shell.commands.zoomenabled());
  shell.session.flags.scanning = false;
  shell.session.flags.havedata = true;
  EXPECT_TRUE(shell.commands.zoomenabled());
}

// While a file is read or written, its events let the other commands in:
// none of the File commands starts (no dialog is asked for), and the menu
// shows them disabled.
TEST(ShellMenus, FileCommandsAreRefusedWhileAFileIsReadOrWritten) {
  MachineFolder folder;
  Shell shell(folder);
  const fs::path data = kGolden / "invalid_middle.dat";
  const std::function<void(Shell&)> commands[] = {
      [](Shell& s) { s.commands.openscan(); },
      [&](Shell& s) {
        s.session.dataFileName = data.string();
        s.commands.saveas();
      },
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(&command == &commands[0] ? "Open Scan" : "Save As");
    shell.session.dataFileName = data.string();
    int tries = 0;
    shell.events.hooks = {[&] {
      if (!shell.commands.filebusy() || tries > 0) return;
      ++tries;
      const ShellCommands::FileMenu m = shell.commands.filemenu();
      EXPECT_FALSE(m.newscan || m.rescan || m.open || m.save);
      shell.commands.openscan();
      shell.commands.saveas();
      shell.commands.newscan();
      shell.commands.rescan();
    }};
    if (&command == &commands[0])
      shell.op.expectOpenFile(data.string());
    else
      shell.op.expectSaveFile((folder / "out.png").string());
    command(shell);
    shell.op.verifyDone();
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(shell.commands.filebusy());
    EXPECT_TRUE(shell.commands.fileentries().open);
  }
}

// Scan Settings and Jog Machine stop a running redraw before their dialogs.
TEST(ShellMenus, ScanSettingsAndJogMachineStopARedraw) {
  MachineFolder folder;
  Shell shell(folder);
  const struct {
    const char* name;
    std::function<void()> run;
  } commands[] = {{"Scan Settings", [&] { shell.commands.setupmenu(); }},
                  {"Jog Machine", [&] { shell.commands.jogmenu(); }}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    shell.session.flags.stopredraw = false;
    bool stoppedFirst = false;
    shell.windows.settings = [&] { stoppedFirst = shell.session.flags.stopredraw; };
    shell.windows.jog = [&] { return stoppedFirst = shell.session.flags.stopredraw; };
    command.run();
    EXPECT_TRUE(stoppedFirst);
  }
  EXPECT_EQ(shell.windows.calls, (std::vector<std::string>{"settings", "jog"}));
}

TEST(OpenScan, AGoodFileFillsTheGridAndAsksForARefit) {
  MachineFolder folder;
  Shell shell(folder);
  const fs::path file = kGolden / "invalid_middle.dat";
  shell.op.expectOpenFile(file.string());
  shell.commands.openscan();
  shell.op.verifyDone();
  ASSERT_EQ(shell.op.fileChoices.size(), 1u);
  EXPECT_EQ(shell.op.fileChoices[0].filter, "Quorvane Data File (*.dat)|*.dat");
  EXPECT_EQ(shell.op.fileChoices[0].initialFolder, folder.path().string());
  HeightGrid expected;
  ASSERT_TRUE(readScanFile(file, expected, shell.op));
  EXPECT_EQ(shell.session.grid.z, expected.z);
  EXPECT_TRUE(shell.session.flags.havedata);
  EXPECT_EQ(shell.session.dataFileName, file.string());
  EXPECT_EQ(shell.windows.calls, std::vector<std::string>{"refit"});
  EXPECT_EQ(shell.status.texts, (std::vector<std::string>{"Reading...", ""}));
  // Then the size and the heights it holds.
  EXPECT_EQ(shell.status.notes, std::vector<std::string>{gridSummary(expected)});
  ASSERT_FALSE(shell.status.progress.empty());
  EXPECT_EQ(shell.status.progress.back(), 0.0f);
  EXPECT_EQ(shell.status.progress[shell.status.progress.size() - 2], 1.0f);
  // Re-Scan and Save As now have a file to work with.
  EXPECT_TRUE(shell.commands.fileentries().rescan);
}

// A file announcing 30 rows of 3 that holds 7 of them and part of the 8th.
std::string cutScan() {
  std::string text = "0.3\r\n0.2\r\n0.01\r\n0.1\r\n30\r\n3\r\n";
  for (int i = 0; i < 7; ++i) text += "0.5\r\n-0.25\r\n0.125\r\n";
  return text + "0.75\r\n";
}
constexpr char kCutQuestion[] =
    "The file holds 7 of 30 rows; open the complete rows and show the missing ones as not "
    "measured?";

TEST(OpenScan, ACutFileOpensOnYesWithTheMissingRowsNotMeasured) {
  MachineFolder folder;
  Shell shell(folder);
  folder.write("cut.dat", cutScan());
  shell.op.expectOpenFile((folder / "cut.dat").string());
  shell.op.expectBox({kCutQuestion, Buttons::YesNo, Icon::Question, 0, {}}, Answer::Yes);
  shell.commands.openscan();
  shell.op.verifyDone();
  EXPECT_TRUE(shell.session.flags.havedata);
  EXPECT_TRUE(shell.commands.zoomenabled());
  EXPECT_EQ(shell.windows.calls, std::vector<std::string>{"refit"});
  EXPECT_EQ(shell.status.texts, (std::vector<std::string>{"Reading...", ""}));
  // The heights of the complete rows only (the 0.75 of the cut row is dropped).
  EXPECT_EQ(shell.status.notes, std::vector<std::string>{
                                    "X 0.2 x Y 0.3 in, 30 rows x 3 columns, z -0.2500 to 0.5000 in"});
  ASSERT_FALSE(shell.status.progress.empty());
  EXPECT_EQ(shell.status.progress.back(), 0.0f);
  const HeightGrid& grid = shell.session.grid;
  ASSERT_EQ(grid.gridrows, 30);
  ASSERT_EQ(grid.columns(), 3);
  EXPECT_EQ(grid.at(1, 6), -0.25f);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(grid.at(j, 7), kNotMeasured) << j;
    EXPECT_EQ(grid.at(j, 29), kNotMeasured) << j;
  }
  EXPECT_EQ(grid.zmin, -0.25f);
  EXPECT_EQ(grid.zmax, 0.5f);  // the torn row's 0.75 is left out
}

// A file with no complete row is refused; a cut one can be declined: either
// way nothing is shown as data.
TEST(OpenScan, ARefusedOrDeclinedFileLeavesNoData) {
  struct Case {
    const char* what;
    std::string contents;
    MessageBox prompt;
    Answer answer;
  };
  const Case cases[] = {
      {"no complete row",
       "1\r\n1\r\n0.5\r\n0.5\r\n30\r\n3\r\n0.1\r\n",
       {"The was a problem reading the file.", Buttons::Ok, Icon::Exclamation, 0, {}},
       Answer::Ok},
      {"cut, declined",
       cutScan(),
       {kCutQuestion, Buttons::YesNo, Icon::Question, 0, {}},
       Answer::No},
  };
  for (const Case& c : cases) {
    MachineFolder folder;
    Shell shell(folder);
    folder.write("cut.dat", c.contents);
    shell.session.flags.havedata = true;
    shell.op.expectOpenFile((folder / "cut.dat").string());
    shell.op.expectBox(c.prompt, c.answer);
    shell.commands.openscan();
    shell.op.verifyDone();
    EXPECT_FALSE(shell.session.flags.havedata) << c.what;
    EXPECT_FALSE(shell.commands.zoomenabled()) << c.what;
    EXPECT_TRUE(shell.windows.calls.empty()) << c.what;
    EXPECT_EQ(shell.status.texts.back(), "") << c.what;
  }
}

TEST(OpenScan, CancelChangesNothing) {
  MachineFolder folder;
  Shell shell(folder);
  shell.session.dataFileName = "/tmp/kept.dat";
  shell.op.expectOpenFile(std::nullopt);
  shell.commands.openscan();
  EXPECT_EQ(shell.session.dataFileName, "/tmp/kept.dat");
  EXPECT_TRUE(shell.status.texts.empty());
}

TEST(SaveAs, EachEndingWritesItsExportAndTheStatusNamesIt) {
  MachineFolder folder;
  Shell shell(folder);
  const fs::path data = kGolden / "invalid_middle.dat";
  ASSERT_TRUE(readScanFile(data, shell.session.grid, shell.op));
  shell.session.dataFileName = (folder / "Part7.dat").string();
  struct Case {
    const char* name;
    ExportFormat format;
  };
  const Case cases[] = {{"Out.RAW", ExportFormat::Raw},        {"out.dxf", ExportFormat::Dxf},
                        {"out.bmp", ExportFormat::Bitmap},     {"out.Stl", ExportFormat::Stl},
                        {"out.doc", ExportFormat::AsciiTable}, {"out.stlb", ExportFormat::BinaryStl},
                        {"out.PLY", ExportFormat::Ply},        {"out.png", ExportFormat::PngHeightMap},
                        {"out.obj", ExportFormat::Obj},        {"out.tif", ExportFormat::GeoTiff},
                        {"out.x3p", ExportFormat::X3p}};
  for (const Case& c : cases) {
    shell.status.texts.clear();
    shell.status.progress.clear();
    const fs::path out = folder / c.name;
    shell.op.expectSaveFile(out.string());
    shell.commands.saveas();
    shell.op.verifyDone();
    const FileChoice& choice = shell.op.fileChoices.back();
    EXPECT_EQ(choice.proposedName, (folder / "Part7").string());
    EXPECT_EQ(choice.filter,
              "RAW Triangles File (*.RAW)|*.RAW|DXF File (*.DXF)|*.DXF|Bitmap File (*.BMP)|*.BMP|"
              "STL File (*.STL)|*.STL|ASCII File (*.DOC)|*.DOC|Binary STL (*.stlb)|*.stlb|"
              "PLY Mesh (*.ply)|*.ply|16-bit PNG Height Map (*.png)|*.png|"
              "Wavefront OBJ Mesh (*.obj)|*.obj|GeoTIFF Height Grid (*.tif)|*.tif|"
              "X3P Surface (*.x3p)|*.x3p");
    EXPECT_TRUE(choice.overwritePrompt);
    const fs::path reference = folder / (std::string("ref_") + c.name);
    std::string error;
    ASSERT_TRUE(exportGrid(shell.session.grid, c.format, reference, {}, error)) << error;
    EXPECT_EQ(test::readFile(out), test::readFile(reference)) << c.name;
    std::string lower = out.string();
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(shell.status.texts, (std::vector<std::string>{"Saving...", "Saved " + lower}));
    // The bar is emptied after a pause, except after a bitmap.
    ASSERT_FALSE(shell.status.progress.empty());
    EXPECT_EQ(shell.status.progress.back(), c.format == ExportFormat::Bitmap ? 1.0f : 0.0f)
        << c.name;
    EXPECT_EQ(shell.session.dataFileName, (folder / "Part7.dat").string());
  }
}

// A name whose ending is no export's (the file dialog adds the selected
// filter's ending only to a name without one) is told and nothing written.
TEST(SaveAs, AnUnknownEndingWritesNothingAndSaysSo) {
  for (const char* name : {"a.txt", "noext", "a.RAW.bak"}) {
    MachineFolder folder;
    Shell shell(folder);
    ASSERT_TRUE(readScanFile(kGolden / "two_by_two.dat", shell.session.grid, shell.op));
    shell.session.dataFileName = (folder / "a.dat").string();
    const fs::path out = folder / name;
    shell.op.expectSaveFile(out.string());
    shell.op.expect(out.string() + " does not end in " + kExportEndings +
                    ", so nothing was written.");
    shell.commands.saveas();
    shell.op.verifyDone();
    EXPECT_FALSE(fs::exists(out)) << name;
    EXPECT_TRUE(shell.status.texts.empty());
  }
}

TEST(SaveAs, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  MachineFolder folder;
  Shell shell(folder);
  ASSERT_TRUE(readScanFile(kGolden / "two_by_two.dat", shell.session.grid, shell.op));
  shell.session.dataFileName = (folder / "a.dat").string();
  const fs::path out = folder / "missing" / "a.doc";
  shell.op.expectSaveFile(out.string());
  shell.op.expect("Could not write " + out.string() + ": No such file or directory");
  shell.commands.saveas();
  shell.op.verifyDone();
  EXPECT_EQ(shell.status.texts.back(), "");
}

// New Scan up to the step that is cancelled: the data file name is the old
// one again, and the file chosen is untouched.
TEST(NewScan, CancelInAnyStepRestoresTheNameAndTouchesNoFile) {
  struct Case {
    const char* what;
    bool cancelJog, cancelSettings, jogAborted;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"jog dialog", true, false, false, {"jog"}},
      {"settings dialog", false, true, false, {"jog", "settings"}},
      {"jog closed by a fault", false, false, true, {"jog"}},
  };
  for (const Case& c : cases) {
    MachineFolder folder;
    Shell shell(folder);
    folder.write("old.dat", "kept");
    shell.session.dataFileName = (folder / "before.dat").string();
    shell.op.expectSaveFile((folder / "old.dat").string());
    shell.windows.jog = [&] {
      EXPECT_TRUE(shell.session.newscan.newscanjog);
      EXPECT_EQ(shell.session.newscan.jogpower, -1);
      if (c.cancelJog) shell.session.newscan.newscancancel = true;
      return !c.jogAborted;
    };
    shell.windows.settings = [&] {
      if (c.cancelSettings) shell.session.newscan.newscancancel = true;
    };
    shell.commands.newscan();
    shell.op.verifyDone();
    EXPECT_EQ(shell.windows.calls, c.calls) << c.what;
    EXPECT_EQ(shell.session.dataFileName, (folder / "before.dat").string()) << c.what;
    EXPECT_EQ(folder.read("old.dat"), "kept") << c.what;
    EXPECT_FALSE(shell.session.newscan.newscanjog);
    EXPECT_EQ(shell.op.fileChoices[0].filter, "Quorvane Data File (*.dat)|*.dat");
    EXPECT_TRUE(shell.op.fileChoices[0].overwritePrompt);
  }
}

TEST(NewScan, CancelInTheFileDialogChangesNothing) {
  MachineFolder folder;
  Shell shell(folder);
  shell.session.newscan.newscancancel = true;
  shell.op.expectSaveFile(std::nullopt);
  shell.commands.newscan();
  EXPECT_TRUE(shell.windows.calls.empty());
  EXPECT_TRUE(shell.session.newscan.newscancancel) << "left as it was";
  EXPECT_TRUE(shell.session.dataFileName.empty());
}

// The whole road: the file, the corner zeroed in the jog step, the settings
// confirmed, the preview shown and the scan made; then Re-Scan writes the same
// file again.
TEST(NewScan, ScansIntoTheChosenFileAndReScanRepeatsIt) {
  MachineFolder folder;
  Shell shell(folder);
  const fs::path file = folder / "relief.dat";
  shell.op.expectSaveFile(file.string());
  shell.windows.jog = [&] {
    shell.zeroAll();
    return true;
  };
  shell.op.expectBox(shell.scanInfo(), Answer::Ok);
  shell.commands.newscan();
  shell.op.verifyDone();
  EXPECT_EQ(shell.windows.calls, (std::vector<std::string>{"jog", "settings", "preview"}));
  EXPECT_EQ(shell.status.texts.back(), "Scan Completed");
  EXPECT_EQ(shell.session.dataFileName, file.string());
  HeightGrid written;
  ASSERT_TRUE(readScanFile(file, written, shell.op));
  EXPECT_EQ(written.gridrows, shell.session.grid.gridrows);
  EXPECT_GT(written.gridrows, 1);

  // Re-Scan asks nothing but the scan information, from where the machine stands.
  const auto before = fs::last_write_time(file);
  shell.op.expectBox(shell.scanInfo(), Answer::Ok);
  shell.commands.rescan();
  shell.op.verifyDone();
  EXPECT_EQ(shell.status.texts.back(), "Scan Completed");
  EXPECT_GE(fs::last_write_time(file), before);
}

// One writer per data file: while another program scans into it, New Scan
// is refused right after the file is chosen and Re-Scan at once, with the
// command line's sentence; while New Scan runs (its dialogs included), the
// file is held against other writers, and let go when it ends.
TEST(NewScan, ADataFileBeingWrittenIsRefusedAndOneBeingScannedIsHeld) {
  MachineFolder folder;
  Shell shell(folder);
  const fs::path file = folder / "same.dat";
  {
    const auto other = FileLock::take(file);
    ASSERT_TRUE(other);
    shell.op.expectSaveFile(file.string());
    shell.op.expectBox({FileLock::heldText(file.string()), Buttons::Ok, Icon::Exclamation, 0, {}},
                       Answer::Ok);
    shell.commands.newscan();
    shell.op.verifyDone();
    EXPECT_TRUE(shell.windows.calls.empty());
    EXPECT_EQ(shell.session.dataFileName, "");

    shell.session.dataFileName = file.string();
    shell.op.expectBox({FileLock::heldText(file.string()), Buttons::Ok, Icon::Exclamation, 0, {}},
                       Answer::Ok);
    shell.commands.rescan();
    shell.op.verifyDone();
    EXPECT_TRUE(shell.windows.calls.empty()) << "no preview, no scan";
    EXPECT_FALSE(fs::exists(file));
  }
  shell.op.expectSaveFile(file.string());
  shell.windows.jog = [&] {
    EXPECT_FALSE(FileLock::take(file)) << "held from the file's choice on";
    shell.zeroAll();
    return true;
  };
  shell.windows.settings = [&] { EXPECT_FALSE(FileLock::take(file)); };
  shell.op.expectBox(shell.scanInfo(), Answer::Ok);
  shell.commands.newscan();
  shell.op.verifyDone();
  EXPECT_EQ(shell.status.texts.back(), "Scan Completed");
  EXPECT_TRUE(FileLock::take(file)) << "let go at the end";
}

// Settings that leave nothing to scan, as the Scan Settings dialog may leave
// them, are refused with the command line's sentence before anything moves.
TEST(NewScan, NothingToScanIsRefusedWithItsSentence) {
  const struct {
    void (*change)(ScanSettings&);
  } cases[] = {{[](ScanSettings& s) { s.ySize = 0; }},
               {[](ScanSettings& s) { s.xSize = 0.001f; }},
               {[](ScanSettings& s) { s.m1Scale = 0; }}};
  for (const auto& c : cases) {
    MachineFolder folder;
    Shell shell(folder);
    const fs::path file = folder / "none.dat";
    shell.op.expectSaveFile(file.string());
    shell.windows.jog = [&] {
      shell.zeroAll();
      return true;
    };
    std::array<double, 2> before{};
    shell.windows.settings = [&] {
      c.change(shell.session.settings);
      const auto why = refuseScan(scanAreaOf(shell.session.settings), shell.session.settings);
      ASSERT_TRUE(why);
      shell.op.expect(*why);
      for (int n = 0; n < 2; ++n) before[n] = shell.session.servo.motion.getposition(n);
    };
    shell.commands.newscan();
    shell.op.verifyDone();
    EXPECT_FALSE(fs::exists(file));
    for (int n = 0; n < 2; ++n) EXPECT_EQ(shell.session.servo.motion.getposition(n), before[n]);
    EXPECT_TRUE(shell.status.texts.empty() || shell.status.texts.back() != "Scan Completed");
  }
}

// Re-Scan empties the preview before anything else, even for a scan that is
// then refused before it draws.
TEST(NewScan, ReScanClearsThePreviewEvenWhenTheScanIsRefused) {
  MachineFolder folder;
  Shell shell(folder);
  shell.session.dataFileName = (folder / "relief.dat").string();
  shell.session.probe.probeok = false;
  shell.op.expect("Measurement failed");
  shell.commands.rescan();
  shell.op.verifyDone();
  EXPECT_EQ(shell.windows.calls, std::vector<std::string>{"preview"});
  EXPECT_EQ(shell.canvas.clears, 1);
}

TEST(NewScan, ClosingDuringTheScanAsksAndTheYesEndsItAfterItsLine) {
  MachineFolder folder;
  Shell shell(folder);
  shell.zeroAll();
  shell.session.dataFileName = (folder / "a.dat").string();
  shell.op.expectBox(shell.scanInfo(), Answer::Ok);
  shell.op.expect(kAbort, Buttons::YesNo, Answer::No);
  shell.op.expect(kAbort, Buttons::YesNo, Answer::Yes);
  int asked = 0;
  std::vector<bool> closed;
  shell.events.hooks.push_back([&] {
    if (shell.session.flags.scanning && shell.session.scanState.lastrow >= 1 && asked < 2) {
      ++asked;
      closed.push_back(shell.commands.queryclose());
    }
  });
  shell.commands.rescan();
  shell.op.verifyDone();
  EXPECT_EQ(closed, (std::vector<bool>{false, false}));
  EXPECT_EQ(shell.status.texts.back(), "Scan Interrupted");
  EXPECT_FALSE(shell.session.flags.scanning);
  EXPECT_TRUE(shell.commands.queryclose()) << "a second close closes";
}

// The port writes the simulated card library dropped because no card was
// open, counted over the whole process (the program's copy of the library
// is this one: a library is loaded once however often it is opened).
long long strayWrites(const MachineFolder& folder) {
  std::string error;
  const auto library = SharedLibrary::open(folder / "varnekpnp.dll", error);
  if (!library) {
    ADD_FAILURE() << error;
    return -1;
  }
  using Count = long long (*)();
  const auto count = library->function<Count>("quorvane_sim_stray_writes");
  if (!count) {
    ADD_FAILURE() << "the simulated card library counts no stray writes";
    return -1;
  }
  return count();
}

// Without a controller nothing may move the machine: the commands say why,
// and the exit writes no port of a card that never opened. A controller that
// failed to start leaves the drives off; the jog dialog still opens, since a
// press there offers to enable the controller again.
TEST(ShellRefusals, WithoutAControllerJogAndScansAreRefused) {
  struct Case {
    const char* what;
    std::initializer_list<std::string> sim;
    const char* address;
    const char* startupMessage;  // answered Cancel
    const char* refusal;
    bool jogOpens;
  };
  const Case cases[] = {
      {"controller address",
       {},
       "300",
       nullptr,
       "The servo card is not in use (\"Controller Address\" in scan.cfg is not 0), so the "
       "machine cannot be jogged or scanned with.",
       false},
      {"controller power off",
       {"Fault power off = True"},
       "0",
       "Error communicating with the servo controller\r\n"
       "Make sure the controller power is turned on. ",
       ShellCommands::kDrivesOff,
       true},
  };
  for (const Case& c : cases) {
    MachineFolder folder(c.sim);
    std::string cfg = folder.read("scan.cfg");
    const std::string key = "Controller Address = 0";
    const auto at = cfg.find(key);
    ASSERT_NE(at, std::string::npos);
    cfg.replace(at, key.size(), std::string("Controller Address = ") + c.address);
    folder.write("scan.cfg", cfg);
    ScriptedOperator op;
    if (c.startupMessage) op.expect(c.startupMessage, Buttons::RetryCancel, Answer::Cancel);
    HookedEvents events;
    NoStartupProgress progress;
    StatusRecord status;
    NoPreview canvas;
    WindowScript windows;
    Session session(folder.path(), op, events, progress, {.virtualTime = true});
    ShellCommands commands(session, windows, status, canvas);
    session.startProbe();
    EXPECT_FALSE(session.startController()) << c.what;
    op.verifyDone();
    session.dataFileName = (folder / "a.dat").string();
    for (int k = c.jogOpens ? 1 : 0; k < 3; ++k) op.expect(c.refusal);
    commands.jogmenu();
    commands.newscan();
    commands.rescan();
    op.verifyDone();
    EXPECT_EQ(windows.calls, c.jogOpens ? std::vector<std::string>{"jog"}
                                        : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(session.cardOpen(), c.address == std::string("0")) << c.what;
    // The exit: a card that opened is switched off and closed; one that
    // never opened gets no write at all.
    const long long stray = strayWrites(folder);
    commands.unload();
    EXPECT_EQ(strayWrites(folder), stray) << c.what;
    EXPECT_FALSE(session.cardOpen());
  }
}

// The jog dialog's rules with a view that shows nothing and closes at once.
class SilentJogView final : public JogView {
 public:
  void stateChanged() override {}
  void focusSink() override {}
  JogMenuItem chooseFromMenu(JogMenu) override { return JogMenuItem::None; }
  std::string positionText(int) override { return ""; }
  void setPositionText(int, const std::string&) override {}
  void closeDialog() override {}
};

// A step into the X limit with "Re-enable the controller?" answered No leaves
// the drives off. The jog dialog clears `abortflag` after every step (the
// waits look for faults again), but that must not make the machine usable:
// OK and then New Scan is refused before the file dialog, and Re-Scan too.
TEST(ShellRefusals, DrivesLeftOffByADeclinedReenableRefuseScansButNotTheJogDialog) {
  MachineFolder folder;
  Shell shell(folder);
  shell.windows.jog = [&] {
    SilentJogView view;
    JogController jog(shell.session.jogContext(), view);
    jog.load();
    jog.activate();
    jog.keys().setContinuous(false);
    shell.op.expectInput("Enter Jogging Step-Size in units", "14");
    jog.rates().askStep();
    shell.op.expect("Position error on axis #2  (X-axis)")
        .expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
    jog.moves().press(3);  // X+, past the travel limit at 12
    jog.exitjog();
    jog.unload();
    return !jog.closedByAbort();
  };
  shell.commands.jogmenu();
  shell.op.verifyDone();
  EXPECT_FALSE(shell.session.servo.state.drivesenabled);

  shell.windows.jog = nullptr;
  shell.session.dataFileName = (folder / "a.dat").string();
  shell.op.expect(ShellCommands::kDrivesOff).expect(ShellCommands::kDrivesOff);
  shell.commands.newscan();
  shell.commands.rescan();
  // Jog Machine still opens: it is where the controller is enabled again.
  shell.commands.jogmenu();
  shell.op.verifyDone();
  EXPECT_EQ(shell.windows.calls, (std::vector<std::string>{"jog", "jog"}));
  EXPECT_FALSE(fs::exists(folder / "a.dat"));
}

// New Scan asks to make the scan resumable only when the option is on: Yes
// homes first and keeps the resume record beside the file, No scans as
// always, Cancel scans nothing and keeps the old name.
TEST(NewScan, TheResumableChoiceComesOnlyWithItsOption) {
  const struct {
    const char* what;
    bool option;
    std::optional<Answer> answer;  // none: no question
    bool scanned, record;
  } cases[] = {
      {"option off", false, std::nullopt, true, false},
      {"No", true, Answer::No, true, false},
      {"Yes", true, Answer::Yes, true, true},
      {"Cancel", true, Answer::Cancel, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MachineFolder folder;
    Shell shell(folder);
    shell.session.control.resumableNewScan = c.option;
    shell.session.dataFileName = (folder / "before.dat").string();
    const fs::path file = folder / "part.dat";
    shell.op.expectSaveFile(file.string());
    shell.windows.jog = [&] {
      shell.zeroAll();
      return true;
    };
    if (c.answer)
      shell.op.expectBox({ShellCommands::kResumableQuestion, Buttons::YesNoCancel, Icon::Question,
                          0, {}},
                         *c.answer);
    if (c.scanned) shell.op.expectBox(shell.scanInfo(), Answer::Ok);
    shell.commands.newscan();
    shell.op.verifyDone();
    EXPECT_EQ(fs::exists(file), c.scanned);
    EXPECT_EQ(shell.session.dataFileName, (c.scanned ? file : folder / "before.dat").string());
    EXPECT_EQ(fs::exists(folder / "part.dat.resume"), c.record);
    EXPECT_EQ(shell.session.servo.homing.allhomed(), c.record);
    if (c.scanned) {
      EXPECT_EQ(shell.status.texts.back(), "Scan Completed");
    }
  }
}

// A resumable scan stopped after a few rows, then Resume Scan: the operator
// is told what the file holds and what will move; the file ends complete,
// its kept rows byte for byte.
TEST(ResumeScan, FinishesAnInterruptedResumableScan) {
  MachineFolder folder;
  Shell shell(folder);
  shell.session.control.resumableNewScan = true;
  const fs::path file = folder / "part.dat";
  shell.op.expectSaveFile(file.string());
  shell.windows.jog = [&] {
    shell.zeroAll();
    return true;
  };
  shell.op.expectBox({ShellCommands::kResumableQuestion, Buttons::YesNoCancel, Icon::Question, 0, {}},
                     Answer::Yes);
  shell.op.expectBox(shell.scanInfo(), Answer::Ok);
  shell.op.expect(kAbort, Buttons::YesNo, Answer::Yes);
  bool asked = false;
  shell.events.hooks.push_back([&] {
    if (shell.session.flags.scanning && shell.session.scanState.lastrow >= 5 && !asked) {
      asked = true;
      shell.commands.filemenu();
    }
  });
  shell.commands.newscan();
  shell.op.verifyDone();
  ASSERT_EQ(shell.status.texts.back(), "Scan Interrupted");
  HeightGrid cut;
  const ScanFileRows rows = readScanFileLeniently(file, cut, shell.op);
  ASSERT_TRUE(rows.read && rows.cutShort());
  const std::string kept = folder.read("part.dat").substr(0, rows.heldBytes);
  // The machine stands elsewhere by now: the corner comes from recovery.dat.
  Motion& motion = shell.session.servo.motion;
  const double corner = motion.getposition(0);
  motion.moveto(0, 20, 5, corner + 0.2);

  shell.session.dataFileName.clear();
  shell.op.expectOpenFile(file.string());
  shell.op.expectBox({ShellCommands::resumeplan(file.string(), rows.held, cut.gridrows),
                      Buttons::OkCancel, Icon::Question, 0, {}},
                     Answer::Ok);
  shell.op.expectBox(shell.scanInfo(rows.held), Answer::Ok);
  shell.commands.resumescan();
  shell.op.verifyDone();
  EXPECT_EQ(shell.status.texts.back(), "Scan Completed");
  EXPECT_NEAR(motion.getposition(0), corner, 1e-3) << "the scan ended at its corner";
  EXPECT_EQ(shell.session.dataFileName, file.string());
  const std::string resumed = folder.read("part.dat");
  EXPECT_EQ(resumed.substr(0, kept.size()), kept);
  HeightGrid whole;
  const ScanFileRows all = readScanFileLeniently(file, whole, shell.op);
  EXPECT_TRUE(all.read && !all.cutShort());
  EXPECT_EQ(all.held, cut.gridrows);
}

// Refused or declined before anything moves, with the reason told as the
// command line tells it.
TEST(ResumeScan, RefusalsAreToldAndNothingMoves) {
  MachineFolder folder;
  folder.write("whole.dat", test::readFile(kGolden / "two_by_two.dat"));
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> told;
  } cases[] = {
      {"no such file", (folder / "none.dat").string(),
       {(folder / "none.dat").string() + " does not exist, so there is no scan to resume."}},
      {"a complete file", (folder / "whole.dat").string(),
       {(folder / "whole.dat").string() +
        " is already complete (2 of 2 rows), so there is nothing to resume."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shell shell(folder);
    const double x = shell.session.servo.motion.getposition(0);
    shell.op.expectOpenFile(c.file);
    for (const std::string& t : c.told) shell.op.expect(t);
    shell.commands.resumescan();
    shell.op.verifyDone();
    EXPECT_EQ(shell.session.servo.motion.getposition(0), x);
    EXPECT_FALSE(shell.session.servo.homing.allhomed());
    EXPECT_TRUE(shell.session.dataFileName.empty());
    EXPECT_TRUE(shell.windows.calls.empty());
  }
  // A file another program is scanning into is left to it.
  {
    Shell shell(folder);
    const std::string busy = (folder / "busy.dat").string();
    const std::unique_ptr<FileLock> held = FileLock::take(busy);
    ASSERT_TRUE(held);
    shell.op.expectOpenFile(busy);
    shell.op.expect(FileLock::heldText(busy));
    shell.commands.resumescan();
    shell.op.verifyDone();
    EXPECT_FALSE(shell.session.servo.homing.allhomed());
  }
  // Cancel in the file dialog asks nothing more.
  Shell shell(folder);
  shell.op.expectOpenFile(std::nullopt);
  shell.commands.resumescan();
  shell.op.verifyDone();
  EXPECT_EQ(shell.op.fileChoices.at(0).title, "Resume Scan");
  EXPECT_EQ(shell.op.fileChoices.at(0).filter, ShellCommands::kDataFilter);
}

}  // namespace
}  // namespace qv

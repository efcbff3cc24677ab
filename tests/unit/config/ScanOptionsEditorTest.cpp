// The Options tab's rules: control.cfg's quiet scan options, read, shown and
// written back only where the operator changed one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "ReadOnlyFolder.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "config/ControlSettings.h"
#include "config/DefaultFiles.h"
#include "config/ScanOptionsEditor.h"

namespace qv {
namespace {

using test::ScriptedOperator;
using test::TempFolder;

struct OptionsRig {
  explicit OptionsRig(const std::string& controlCfg = defaultControlCfg()) {
    folder.write("control.cfg", controlCfg);
    editor.load();
  }
  std::string file() const { return folder.read("control.cfg"); }

  TempFolder folder;
  ScriptedOperator op;
  ControlSettings control;
  ScanOptionsEditor editor{folder.path(), control, op};
};

TEST(ScanOptionsEditor, ReadsTheLinesAsTheStartUpDoes) {
  OptionsRig rig(defaultControlCfg() +
                 "true sample positions = On\r\nSerpentine Scan=0\r\nPROBE LATENCY MS = .35\r\n"
                 "RESUMABLE NEW SCAN = yes\r\nMachine Time Estimate = true\r\n");
  EXPECT_TRUE(rig.editor.truePositions());
  EXPECT_TRUE(rig.editor.machineEstimate());
  EXPECT_FALSE(rig.editor.serpentine());
  EXPECT_TRUE(rig.editor.resumableNewScan());
  EXPECT_EQ(rig.editor.latencyText(), "0.35");

  // Without the lines everything is off, and a latency out of range is the
  // 0 the start-up uses instead.
  OptionsRig bare(defaultControlCfg() + "PROBE LATENCY MS = 1000\r\n");
  EXPECT_FALSE(bare.editor.truePositions() || bare.editor.serpentine() ||
               bare.editor.resumableNewScan() || bare.editor.machineEstimate());
  EXPECT_EQ(bare.editor.latencyText(), "0");
}

// The described files stay byte for byte: OK with nothing changed, or with
// every change undone, writes nothing; a latency typed differently but equal
// is no change.
TEST(ScanOptionsEditor, UnchangedOptionsLeaveTheFileAsItIs) {
  const std::string withLines =
      defaultControlCfg() + "Serpentine Scan = On\r\nprobe latency ms=0.3500\r\n";
  const std::function<void(ScanOptionsEditor&)> edits[] = {
      [](ScanOptionsEditor&) {},
      [](ScanOptionsEditor& e) {
        e.setTruePositions(true);
        e.setTruePositions(false);
        e.setResumableNewScan(true);
        e.setResumableNewScan(false);
        e.setMachineEstimate(true);
        e.setMachineEstimate(false);
      },
  };
  for (const std::string& original : {defaultControlCfg(), withLines}) {
    for (const auto& edit : edits) {
      OptionsRig rig(original);
      edit(rig.editor);
      if (original == withLines) rig.editor.setLatencyText(" 0.35 ");
      EXPECT_EQ(rig.editor.controlCfgText(original), original);
      ASSERT_TRUE(rig.editor.ok());
      EXPECT_EQ(rig.file(), original);
    }
  }
}

TEST(ScanOptionsEditor, OkWritesOnlyTheChangedLinesAndTakesTheOptionsIntoUse) {
  const std::string original = defaultControlCfg() + "SERPENTINE SCAN = yes\r\n";
  const struct {
    const char* what;
    std::function<void(ScanOptionsEditor&)> edit;
    std::string written;
  } cases[] = {
      {"placing on", [](ScanOptionsEditor& e) { e.setTruePositions(true); },
       original + "TRUE SAMPLE POSITIONS = yes\r\n"},
      {"serpentine off, in its own line",
       [](ScanOptionsEditor& e) { e.setSerpentine(false); },
       defaultControlCfg() + "SERPENTINE SCAN = no\r\n"},
      {"latency", [](ScanOptionsEditor& e) { e.setLatencyText("0.341"); },
       original + "PROBE LATENCY MS = 0.341\r\n"},
      {"resumable New Scan", [](ScanOptionsEditor& e) { e.setResumableNewScan(true); },
       original + "RESUMABLE NEW SCAN = yes\r\n"},
      {"machine time estimate", [](ScanOptionsEditor& e) { e.setMachineEstimate(true); },
       original + "MACHINE TIME ESTIMATE = yes\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OptionsRig rig(original);
    c.edit(rig.editor);
    ASSERT_TRUE(rig.editor.ok());
    EXPECT_EQ(rig.file(), c.written);
    // The session scans with what the start-up would read from the file now.
    ControlSettings fresh;
    ScanOptionsEditor reread(rig.folder.path(), fresh, rig.op);
    reread.load();
    EXPECT_EQ(rig.control.scanOptions.truePositions, reread.truePositions());
    EXPECT_EQ(rig.control.scanOptions.serpentine, reread.serpentine());
    EXPECT_EQ(rig.control.resumableNewScan, reread.resumableNewScan());
    EXPECT_EQ(rig.control.scanOptions.machineEstimate, reread.machineEstimate());
    EXPECT_DOUBLE_EQ(rig.control.scanOptions.latencyMs, std::stod(reread.latencyText()));
  }
}

TEST(ScanOptionsEditor, ALatencyThatCannotBeUsedIsToldAndNothingWritten) {
  for (const char* typed : {"", "abc", "-0.1", "1000", "0.3 ms", "1e9"}) {
    SCOPED_TRACE(typed);
    OptionsRig rig;
    rig.control.scanOptions.latencyMs = 0.2;
    rig.editor.setSerpentine(true);
    rig.editor.setLatencyText(typed);
    rig.op.expect(kLatencyProblem);
    EXPECT_FALSE(rig.editor.ok());
    rig.op.verifyDone();
    EXPECT_EQ(rig.file(), defaultControlCfg());
    EXPECT_FALSE(rig.control.scanOptions.serpentine);
    EXPECT_EQ(rig.control.scanOptions.latencyMs, 0.2);
  }
  for (const char* typed : {"0", "999.9", " 0.5 "}) {
    OptionsRig rig;
    rig.editor.setLatencyText(typed);
    EXPECT_TRUE(rig.editor.check()) << typed;
  }
}

// Calibrate's "Use it" writes the measured lag at once, in the three
// decimals the command line prints; OK afterwards does not write it again.
TEST(ScanOptionsEditor, UseItWritesTheLatencyAtOnce) {
  OptionsRig rig;
  ASSERT_TRUE(rig.editor.useLatency(0.34133));
  EXPECT_EQ(rig.file(), defaultControlCfg() + "PROBE LATENCY MS = 0.341\r\n");
  EXPECT_EQ(rig.editor.latencyText(), "0.341");
  EXPECT_DOUBLE_EQ(rig.control.scanOptions.latencyMs, 0.341);
  ASSERT_TRUE(rig.editor.useLatency(0.5));
  EXPECT_EQ(rig.file(), defaultControlCfg() + "PROBE LATENCY MS = 0.500\r\n");
  ASSERT_TRUE(rig.editor.ok());
  EXPECT_EQ(rig.file(), defaultControlCfg() + "PROBE LATENCY MS = 0.500\r\n");
}

TEST(ScanOptionsEditor, AFileThatCannotBeReplacedIsToldAndKept) {
  OptionsRig rig;
  test::ReadOnlyFolder readOnly(rig.folder.path());
  rig.editor.setTruePositions(true);
  rig.op.expect("Could not write " + (rig.folder / "control.cfg").string() +
                ": Permission denied");
  EXPECT_FALSE(rig.editor.ok());
  rig.op.verifyDone();
  EXPECT_FALSE(rig.control.scanOptions.truePositions);
  EXPECT_EQ(rig.file(), defaultControlCfg());
}

// OK (or Use it) with a named pipe in control.cfg's place: 3 when the pipe
// was refused at once with its reason, nothing taken into use and the pipe
// left; 4 otherwise.
int pipeOutcome(bool useIt) {
  OptionsRig rig;
  const std::filesystem::path control = rig.folder / "control.cfg";
  std::filesystem::remove(control);
  if (::mkfifo(control.c_str(), 0600) != 0) return 5;
  rig.editor.setTruePositions(true);
  const bool refused = useIt ? !rig.editor.useLatency(0.5) : !rig.editor.ok();
  const bool told = rig.op.seen == std::vector<std::string>{"Config problem: " + control.string() +
                                                            " is a named pipe, not a file"};
  rig.op.seen.clear();
  const bool kept = !rig.control.scanOptions.truePositions &&
                    rig.control.scanOptions.latencyMs == 0 &&
                    std::filesystem::is_fifo(std::filesystem::symlink_status(control));
  return refused && told && kept ? 3 : 4;
}

// The same in a child that an alarm ends should it wait; its folder goes
// with the rig before the child exits.
[[noreturn]] void optionsWithAPipe(bool useIt) {
  ::alarm(10);
  std::exit(pipeOutcome(useIt));
}

TEST(ScanOptionsEditor, APipeInPlaceOfTheFileIsRefusedNotWaitedOn) {
  EXPECT_EXIT(optionsWithAPipe(false), ::testing::ExitedWithCode(3), "") << "OK";
  EXPECT_EXIT(optionsWithAPipe(true), ::testing::ExitedWithCode(3), "") << "Use it";
}

}  // namespace
}  // namespace qv

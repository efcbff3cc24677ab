#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "config/DefaultFiles.h"
#include "config/ScanSettings.h"
#include "config/SettingsFile.h"
#include "text/Blanks.h"

namespace qv {
namespace {

struct KeyCase {
  const char* contents;
  const char* key;
  bool found;
  const char* value;
};

TEST(Readsetting, MatchesKeysWithoutCaseAndSurroundingBlanks) {
  const KeyCase cases[] = {
      {"X SIZE=0.5\r\n", "X Size", true, "0.5"},
      {"x size = 0.5\r\n", "X Size", true, " 0.5"},
      {"   X Size   =0.5\r\n", "X Size", true, "0.5"},
      {"X  Size=0.5\r\n", "X Size", false, ""},
      {"X Size=0.5\r\n", " X Size", false, ""},  // the asked key is not trimmed
      {"\tX Size=0.5\r\n", "X Size", false, ""},  // only blanks around the key
      {"x size==0.5 \r\n", "X SIZE", true, "=0.5 "},
      {"Lens = f = 250\r\n", "Lens", true, " f = 250"},
      {"Rapid speed = 650\r\n\r\n   \r\nRapid speed = 100\r\n", "Rapid speed", true, " 650"},
      {"\r\n    \r\nJog speed = 250  \r\n", "Jog speed", true, " 250  "},
      {"no equals sign here\r\nJog speed=1\r\n", "Jog speed", true, "1"},
      {"jog speed\r\n", "jog speed", false, ""},
      {"Key=\r\n", "key", true, ""},
      {"a=1\nb=2\n", "B", true, "2"},  // LF-only lines read the same
      {"\xEF\xBB\xBFX Size = 0.3\r\n", "X Size", true, " 0.3"},  // Notepad's byte order mark
      {"a=1\r\n\xEF\xBB\xBFX Size = 0.3\r\n", "X Size", false, ""},  // only at the start
      {"X Size\t= 0.3\r\n", "X Size", false, ""},  // a tab is part of the key
      {"X Size =\t0,5\r\n", "X Size", true, "\t0,5"},  // the value as it stands
  };
  for (const auto& c : cases) {
    test::TempFolder dir;
    dir.write("f.cfg", c.contents);
    test::ScriptedOperator op;
    if (!c.found) op.expect("Config problem: " + (dir / "f.cfg").string() + " " + c.key);
    EXPECT_EQ(readsetting((dir / "f.cfg").string(), c.key, false, &op), c.value) << c.contents;
  }
}

TEST(Readsetting, QuietLookupsAndMissingFilesSayNothingWhenQuiet) {
  test::TempFolder dir;
  test::ScriptedOperator op;
  EXPECT_EQ(readsetting((dir / "absent.cfg").string(), "M1 Backlash Comp", true, &op), "");
  op.expect("Config problem: " + (dir / "absent.cfg").string() + " Rapid speed");
  EXPECT_EQ(readsetting((dir / "absent.cfg").string(), "Rapid speed", false, &op), "");
}

TEST(Readsetting, FindsTheFileWhateverTheCaseOfItsName) {
  test::TempFolder dir;
  dir.write("control.cfg", "MAX SPEED=600\r\n");
  test::ScriptedOperator op;
  const std::string shown = (dir / "CONTROL.CFG").string();
  EXPECT_EQ(readsetting(shown, "max speed", false, &op), "600");
  op.expect("Config problem: " + shown + " M0 GAINS");
  EXPECT_EQ(readsetting(shown, "M0 GAINS", false, &op), "");
}

// Writing one value: the line the lookup finds is changed in place (its key
// as written, its line end kept), or a line is added at the end; every other
// byte stays.
TEST(Replacesetting, ChangesTheLineTheLookupFindsOrAddsOne) {
  const struct {
    const char* contents;
    const char* written;
  } cases[] = {
      {"PNP = y\r\nserpentine scan=no\r\nMax speed = 600\r\n",
       "PNP = y\r\nserpentine scan= yes\r\nMax speed = 600\r\n"},
      // The first of two lines, as the lookup reads it.
      {"  Serpentine Scan  = off\r\nSERPENTINE SCAN = on\r\n",
       "  Serpentine Scan  = yes\r\nSERPENTINE SCAN = on\r\n"},
      // A last line without its end keeps without it.
      {"A=1\r\nSERPENTINE SCAN = no", "A=1\r\nSERPENTINE SCAN = yes"},
      {"A=1\nSERPENTINE SCAN=no\nB=2\n", "A=1\nSERPENTINE SCAN= yes\nB=2\n"},
      // Added: after a blank last line, with the file's line end.
      {"PNP = y\r\n\r\n", "PNP = y\r\n\r\nSERPENTINE SCAN = yes\r\n"},
      {"A=1\nB=2\n", "A=1\nB=2\nSERPENTINE SCAN = yes\n"},
      {"A=1", "A=1\r\nSERPENTINE SCAN = yes\r\n"},
      {"", "SERPENTINE SCAN = yes\r\n"},
      // A byte order mark (Notepad's) starts no key, and stays.
      {"\xEF\xBB\xBFSerpentine Scan = no\r\n", "\xEF\xBB\xBFSerpentine Scan = yes\r\n"},
      // A key that only starts like it, or a line without "=", is another line.
      {"SERPENTINE SCANS = no\r\nSERPENTINE SCAN\r\n",
       "SERPENTINE SCANS = no\r\nSERPENTINE SCAN\r\nSERPENTINE SCAN = yes\r\n"},
  };
  for (const auto& c : cases) {
    const std::string written = replacesetting(c.contents, "SERPENTINE SCAN", "yes");
    EXPECT_EQ(written, c.written) << c.contents;
    std::string value;
    EXPECT_TRUE(findsetting(written, "serpentine scan", value));
    EXPECT_EQ(trimBlanks(value), "yes") << "the lookup finds what was written";
  }
}

// What stands in a configuration file's place and cannot be used is told
// once with its reason, never waited on (a pipe without a writer) nor read
// without end (a device); its keys then read as empty without more messages.
TEST(Readsetting, RefusesWhatIsNotAUsableFileWithItsReason) {
  namespace fs = std::filesystem;
  const struct {
    const char* reason;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"is a folder, not a file", [](const fs::path& f) { fs::create_directory(f); }},
      {"is a named pipe, not a file", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"is a device, not a file", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"has a line longer than 64 KB (line 2)",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary)
             << "Jog speed = 1\r\nNote = " + std::string(70000, 'x') + "\r\nRapid speed = 650\r\n";
       }},
  };
  for (const auto& c : cases) {
    test::TempFolder dir;
    const fs::path file = dir / "scan.cfg";
    c.make(file);
    test::ScriptedOperator op;
    op.expect("Config problem: " + file.string() + " " + c.reason);
    const SettingsFile settings(file.string(), &op);
    EXPECT_EQ(settings.readsetting("Rapid speed", false), "") << c.reason;
    EXPECT_EQ(settings.readsetting("Jog speed", false), "") << c.reason;
  }
  // A line of exactly 64 KB is still read.
  test::TempFolder dir;
  dir.write("scan.cfg", "Note = " + std::string(64 * 1024 - 7, 'x') + "\r\nRapid speed = 650\r\n");
  test::ScriptedOperator op;
  EXPECT_EQ(readsetting((dir / "scan.cfg").string(), "Rapid speed", false, &op), " 650");
}

// A pass of lookups reads the file once: what changes on the disk after that
// is not seen by the pass, and a refused scan.cfg is told once for the whole
// of loadscansettings, not once per key.
TEST(Readsetting, APassOfLookupsReadsTheFileOnce) {
  test::TempFolder dir;
  dir.write("scan.cfg", "Rapid speed = 650\r\n");
  test::ScriptedOperator op;
  const SettingsFile settings((dir / "scan.cfg").string(), &op);
  dir.write("scan.cfg", "Rapid speed = 100\r\nJog speed = 1\r\n");
  EXPECT_EQ(settings.readsetting("Rapid speed", false), " 650");
  op.expect("Config problem: " + (dir / "scan.cfg").string() + " Jog speed");
  EXPECT_EQ(settings.readsetting("Jog speed", false), "");
  op.verifyDone();

  std::filesystem::remove(dir / "scan.cfg");
  std::filesystem::create_directory(dir / "scan.cfg");
  op.expect("Config problem: " + scanCfgPath(dir.path()) + " is a folder, not a file");
  ScanSettings s;
  loadscansettings(dir.path(), op, s);
  EXPECT_EQ(s.xSize, 0);
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include "ScriptedOperator.h"
#include "TempFolder.h"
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

}  // namespace
}  // namespace qv

// The record a resumable scan keeps beside its data file.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "data/ResumeRecord.h"

namespace qv {
namespace {

using test::TempFolder;

const ResumeRecord kRecord{
    {0.25f, -1.5f, 3.0f, 0.0f}, {0.3, 0.4, 0.01, 0.02, 30, 21}, 7, 1510, 0x9ae16a3b2f90a7d1ull};
// This is the exact text writeResumeRecord is expected to produce: a title line, then one "Name =
// value" line for each field, each ended by a newline, with the zeros and the check in hex and the
// header values to four decimals.
const std::string kText =
    "Quorvane resume record\nZero = 3e800000 bfc00000 40400000 00000000\n"
    "Header = 0.3000 0.4000 0.0100 0.0200 30 21\nRows = 7\nBytes = 1510\n"
    "Check = 9ae16a3b2f90a7d1\n";

TEST(ResumeRecord, IsWrittenAndReadBackAsItWas) {
  TempFolder dir;
  std::string error;
  ASSERT_TRUE(writeResumeRecord(dir / "a.dat.resume", kRecord, error)) << error;
  EXPECT_EQ(dir.read("a.dat.resume"), kText);
  const auto r = readResumeRecord(dir / "a.dat.resume");
  ASSERT_TRUE(r);
  EXPECT_TRUE(sameZero(r->zero, kRecord.zero));
  // The header is compared through its text, the form the file keeps.
  EXPECT_EQ(r->headerText(), kRecord.headerText());
  EXPECT_EQ(r->rows, 7);
  EXPECT_EQ(r->bytes, 1510u);
  EXPECT_EQ(r->check, kRecord.check);
  // The record's file name is the data file's name with ".resume" appended.
  EXPECT_EQ(resumeRecordFile(dir / "a.dat"), dir / "a.dat.resume");
}

TEST(ResumeRecord, AnythingElseIsNoRecord) {
  auto replaced = [](const std::string& from, const std::string& to) {
    std::string t = kText;
    // Only the first occurrence is replaced, and every from string used below is present in kText.
    return t.replace(t.find(from), from.size(), to);
  };
  // Each case breaks one part of kText, and any break must make the whole record unreadable,
  // whether an equal but shorter number (0.3 for 0.3000), a missing final newline or one line too
  // many.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", kText.substr(0, kText.size() - 5)},
      {"no last line end", kText.substr(0, kText.size() - 1)},
      {"other title", replaced("record", "file")},
      {"a zero cut short", replaced(" 00000000\n", " 0000000\n")},
      {"a zero not in hex", replaced("3e800000", "3e80000x")},
      {"a header value missing", replaced(" 21\n", "\n")},
      {"a header value more", replaced(" 21\n", " 21 4\n")},
      {"a header not as written", replaced("0.3000", "0.3")},
      {"rows not a number", replaced("Rows = 7", "Rows = seven")},
      {"bytes negative", replaced("Bytes = 1510", "Bytes = -1510")},
      {"check too short", replaced("9ae16a3b2f90a7d1", "9ae16a3b2f90a7d")},
      {"a line more", kText + "Rows = 8\n"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("a.dat.resume", c.text);
    EXPECT_FALSE(readResumeRecord(dir / "a.dat.resume"));
  }
  // A missing file and a folder also give no record.
  EXPECT_FALSE(readResumeRecord(dir / "none.resume"));
  EXPECT_FALSE(readResumeRecord(dir.path()));
}

TEST(ResumeRecord, BytesMatchOnlyTheirOwnCheck) {
  TempFolder dir;
  const std::string text = "0.3000\r\n0.4000\r\n";
  dir.write("a.dat", text + "tail");
  ByteCheck check;
  check.add(text.data(), text.size());
  // Only the first text.size() bytes count, so the tail after them is ignored; asking for one byte
  // more, or for more than the file holds, fails.
  EXPECT_TRUE(bytesMatch(dir / "a.dat", text.size(), check.value()));
  EXPECT_FALSE(bytesMatch(dir / "a.dat", text.size() + 1, check.value()));
  EXPECT_FALSE(bytesMatch(dir / "a.dat", text.size() + 100, check.value()));
  dir.write("a.dat", "0.3000\r\n0.4001\r\n");
  EXPECT_FALSE(bytesMatch(dir / "a.dat", text.size(), check.value()));
}

}  // namespace
}  // namespace qv

/*
 * Checks the console operator's questions and input boxes, AtomicFile commit and failure, how
 * takeAppFolder takes --app-dir out of the arguments, and SharedLibrary's error messages. The
 * Console helper gives the operator a real input stream from a temporary file holding the scripted
 * input. It captures the output in a memory stream, so each test can check both the answer and
 * that the prompt was printed.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "TempFolder.h"
#include "platform/AppFolder.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleOperator.h"
#include "platform/SharedLibrary.h"

namespace qv {
namespace {

// Runs one question through a console operator fed with `input`.
struct Console {
  // tmpfile gives a readable FILE*, and rewind moves back to the start so the operator reads the
  // input from the beginning.
  Console(const std::string& input, bool interactive) {
    in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    // open_memstream grows outBuf as text is written. outBuf and outSize are current only after a
    // flush or a close.
    out = open_memstream(&outBuf, &outSize);
    op = std::make_unique<ConsoleOperator>(in, out, interactive);
  }
  ~Console() {
    // The operator is destroyed first because it holds the two streams. The buffer is freed after
    // fclose, since from then on the caller owns it.
    op.reset();
    std::fclose(in);
    std::fclose(out);
    std::free(outBuf);
  }
  std::string printed() {
    std::fflush(out);
    return std::string(outBuf, outSize);
  }
  std::FILE* in;
  std::FILE* out;
  char* outBuf = nullptr;
  size_t outSize = 0;
  std::unique_ptr<ConsoleOperator> op;
};

TEST(ConsoleOperator, AnswersQuestions) {
  struct Case {
    const char* input;
    bool interactive;
    Buttons buttons;
    Answer expected;
  };
  // Without a terminal the cautious answer comes back whatever the input says. With a terminal, an
  // unknown reply is asked again, a capital letter is accepted, and end of input gives No, or Ok
  // for an Ok-only box.
  const Case cases[] = {
      {"y\n", false, Buttons::YesNo, Answer::No},  // not a terminal: the cautious choice
      {"r\n", false, Buttons::RetryCancel, Answer::Cancel},
      {"", false, Buttons::OkCancel, Answer::Cancel},
      {"y\n", true, Buttons::YesNo, Answer::Yes},
      {"maybe\nN\n", true, Buttons::YesNo, Answer::No},  // asked again until it fits
      {"r\n", true, Buttons::RetryCancel, Answer::Retry},
      {"c\n", true, Buttons::YesNoCancel, Answer::Cancel},
      {"", true, Buttons::YesNo, Answer::No},  // end of input
      {"", true, Buttons::Ok, Answer::Ok},
  };
  for (const auto& c : cases) {
    Console con(c.input, c.interactive);
    EXPECT_EQ(con.op->message({"Re-enable the controller?", c.buttons}), c.expected) << c.input;
    EXPECT_NE(con.printed().find("Re-enable the controller?"), std::string::npos);
  }
}

TEST(ConsoleOperator, InputBoxReadsALineFromATerminalOnly) {
  struct Case {
    const char* input;
    bool interactive;
    std::optional<std::string> expected;
  };
  // The line comes back as typed, with its leading space and without its \r\n, and only the first
  // line is read. An empty line gives the proposed third argument.
  const Case cases[] = {
      {" &H03F8\r\nnext\n", true, " &H03F8"},
      {"", true, std::nullopt},  // end of input cancels
      {"\n", true, "&H378"},    // an empty line takes the proposed text
      // Without a terminal the box is cancelled, whatever standard input holds.
      {"y\n", false, std::nullopt},
      {" &H03F8\r\n", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Console con(c.input, c.interactive);
    EXPECT_EQ(con.op->input("Enter the location", "", "&H378"), c.expected);
    EXPECT_NE(con.printed().find("Enter the location"), std::string::npos);
  }
}

// Dropping the AtomicFile without a commit leaves the old content and exactly one entry in the
// folder.
TEST(AtomicFile, ReplacesOnlyWhenCommitted) {
  test::TempFolder dir;
  dir.write("out.stl", "old");
  {
    AtomicFile f(dir / "out.stl");
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write("half"));
    // Dropped without commit: the old file stays, no temporary is left.
  }
  EXPECT_EQ(dir.read("out.stl"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  std::string error;
  ASSERT_TRUE(replaceFile(dir / "out.stl", "new", error));
  EXPECT_EQ(dir.read("out.stl"), "new");
}

TEST(AtomicFile, FailureNamesTheFileAndTheReason) {
  test::TempFolder dir;
  std::string error;
  // The parent folder is missing, so the error names the file and gives the system's reason.
  EXPECT_FALSE(replaceFile(dir / "no-such-folder" / "out.bmp", "x", error));
  EXPECT_NE(error.find("out.bmp"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(AppFolder, TakesTheOptionOutOfTheArguments) {
  std::vector<std::string> args = {"scan", "--app-dir", "/opt/q", "out.dat"};
  // Both the separate form and the = form are removed from the arguments. When the option is
  // absent, the result is executableFolder().
  EXPECT_EQ(takeAppFolder(args), std::filesystem::path("/opt/q"));
  EXPECT_EQ(args, (std::vector<std::string>{"scan", "out.dat"}));
  args = {"--app-dir=/srv/x", "info"};
  EXPECT_EQ(takeAppFolder(args), std::filesystem::path("/srv/x"));
  EXPECT_EQ(args, (std::vector<std::string>{"info"}));
  args = {"info"};
  EXPECT_EQ(takeAppFolder(args), executableFolder());
}

// An empty value or a missing value gives an empty path, and the option is removed from the
// arguments all the same.
TEST(AppFolder, AnOptionThatNamesNoFolderGivesNone) {
  const std::vector<std::vector<std::string>> cases = {
      {"scan", "--app-dir", "", "out.dat"}, {"--app-dir=", "info"}, {"info", "--app-dir"}};
  for (auto args : cases) {
    EXPECT_TRUE(takeAppFolder(args).empty()) << args.size();
    for (const auto& a : args) EXPECT_EQ(a.find("--app-dir"), std::string::npos);
  }
}

// A missing file and a file that is not a library both return nullptr with a message that names
// the file.
TEST(SharedLibrary, FailuresAreReadable) {
  test::TempFolder dir;
  std::string error;
  EXPECT_EQ(SharedLibrary::open(dir / "varnekpnp.dll", error), nullptr);
  EXPECT_NE(error.find("varnekpnp.dll"), std::string::npos) << error;
  dir.write("fifo.dll", "not a library");
  error.clear();
  EXPECT_EQ(SharedLibrary::open(dir / "fifo.dll", error), nullptr);
  EXPECT_NE(error.find("fifo.dll"), std::string::npos) << error;
}

}  // namespace
}  // namespace qv

// The subsystems below the shell reach nothing above them: no file of theirs
// includes a header of the shell or of the desktop program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(Layers, NoSubsystemBelowTheShellIncludesTheShellOrTheProgram) {
  const fs::path src = fs::path(QUORVANE_SOURCE_DIR) / "src";
  int files = 0;
  for (const char* sub : {"scan", "config", "preview", "surface", "jog", "data", "servo", "probe"}) {
    ASSERT_TRUE(fs::is_directory(src / sub)) << sub;
    for (const auto& entry : fs::recursive_directory_iterator(src / sub)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        if (line.rfind("#include", 0) != 0) continue;
        EXPECT_EQ(line.find("\"shell/"), std::string::npos) << entry.path() << ":" << n;
        EXPECT_EQ(line.find("\"app/"), std::string::npos) << entry.path() << ":" << n;
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace qv

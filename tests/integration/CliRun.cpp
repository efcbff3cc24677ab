/*
 * Runs the built command-line program as a user would: copyProgram fills an application folder
 * from the build folder, and run executes a shell command with its output captured in files.
 */
#include "CliRun.h"

#include <cstdlib>
#include <filesystem>

namespace qv::test {

namespace fs = std::filesystem;

void copyProgram(const fs::path& to) {
  for (const auto& e : fs::directory_iterator(QUORVANE_APP_DIR)) {
    const std::string name = e.path().filename().string();
    // Configuration and state files the program may create are skipped, so each copy starts
    // without them.
    if (e.is_regular_file() && name != "scan.cfg" && name != "control.cfg" && name != "sim.cfg" &&
        name != "recovery.dat" && name != "jog.pos")
      fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
  }
}

int run(const std::string& command, const TempFolder& folder) {
  const std::string line = command + " </dev/null >" + (folder / "stdout.txt").string() + " 2>" +
                           (folder / "stderr.txt").string();
  const int status = std::system(line.c_str());
  // A child killed by a signal gives -1 instead of an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qv::test

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::cli {

// What every subcommand receives: its arguments (without the subcommand's
// name and without --app-dir) and the application folder.
struct Invocation {
  std::vector<std::string> args;
  std::filesystem::path appFolder;
};

int settingsCommand(const Invocation& inv);
int exportCommand(const Invocation& inv);
int infoCommand(const Invocation& inv);
int scanCommand(const Invocation& inv);
int calibrateCommand(const Invocation& inv);
int cardCommand(const Invocation& inv);

}  // namespace qv::cli

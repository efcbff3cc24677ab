#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// The folder of the running executable.
std::filesystem::path executableFolder();

// Takes "--app-dir DIR" (or "--app-dir=DIR") out of the arguments and returns
// DIR; without the option, defaultAppFolder(executableFolder()). An option
// that names no folder (an empty DIR, or "--app-dir" as the last argument)
// gives an empty path: the caller refuses it rather than guess a folder.
std::filesystem::path takeAppFolder(std::vector<std::string>& args);

// What a program says when --app-dir names no folder.
inline constexpr char kNoAppFolder[] = "--app-dir needs the name of a folder";

// Where a program in `exeFolder` keeps its files without --app-dir: the
// executable's own folder (a build), or for an installed program (its
// libraries in <prefix>/lib/quorvane) the user's folder, userAppFolder(),
// made on the first start with the package's libraries linked into it.
std::filesystem::path defaultAppFolder(const std::filesystem::path& exeFolder);

// The package's library folder beside an installed program's bin folder;
// empty for a program that is not installed.
std::filesystem::path installedLibraryFolder(const std::filesystem::path& exeFolder);

// $XDG_CONFIG_HOME/quorvane, else $HOME/.config/quorvane.
std::filesystem::path userAppFolder();

// Makes `folder` and links into it each library of `libraryFolder` (the
// simulated card library, the probe libraries, the shared machine) that it
// lacks; what is there (the real card's library a user chose, the
// configuration) stays. False and the reason when the folder cannot be made.
bool prepareAppFolder(const std::filesystem::path& folder,
                      const std::filesystem::path& libraryFolder, std::string& error);

}  // namespace qv

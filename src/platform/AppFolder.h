#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// The folder of the running executable.
std::filesystem::path executableFolder();

// Takes "--app-dir DIR" (or "--app-dir=DIR") out of the arguments and returns
// DIR; without the option, the executable's folder.
std::filesystem::path takeAppFolder(std::vector<std::string>& args);

}  // namespace qv

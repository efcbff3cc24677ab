#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// Why a hardware library must not be loaded, or nothing when it may. A
// library runs as the user who loads it: the folder it is loaded from, the
// library file and (for a symbolic link) the file the link leads to and that
// file's folder must belong to the user or to root, and no other user nor
// the group may write them; otherwise anyone who can write there could have
// put their code in the program. The reason names the file or folder and
// how to make it safe ("run chmod go-w <folder>").
std::optional<std::string> untrustedLibrary(const std::filesystem::path& library);

}  // namespace qv

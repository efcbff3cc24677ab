#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The names of the shared libraries an ELF shared object (its bytes) names
// as needed, in its order. Empty for bytes that are not a 64-bit ELF object
// of this machine's byte order, or whose dynamic section cannot be followed:
// the loader refuses such a file itself.
std::vector<std::string> neededLibraries(std::string_view elf);

}  // namespace qv

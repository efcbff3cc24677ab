#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace qv::sim {

// The folder of the shared object that holds `symbol` (where sim.cfg lives).
inline std::string libraryFolder(const void* symbol) {
  Dl_info info{};
  if (dladdr(symbol, &info) && info.dli_fname)
    return std::filesystem::absolute(info.dli_fname).parent_path().string();
  return ".";
}

}  // namespace qv::sim

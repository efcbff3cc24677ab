#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of the fuzz target's own under `base` ("/tmp/quorvane-fuzz-NAME-
// XXXXXX"), made on first use and removed when the fuzzer ends normally; a
// crash leaves it with the file that made it.
inline const std::filesystem::path& fuzzFolder(const std::string& base, const char* name) {
  // Never destroyed: the exit handler below runs after static objects are gone.
  static const std::filesystem::path* const dir = [&] {
    std::string path = base + "/quorvane-fuzz-" + name + "-XXXXXX";
    if (!mkdtemp(path.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*dir, ec);
    });
    return new std::filesystem::path(path);
  }();
  return *dir;
}

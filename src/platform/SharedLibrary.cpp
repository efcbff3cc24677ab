#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include "platform/LibraryTrust.h"

namespace qv {

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::filesystem::path& file,
                                                   std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = file.string() + ": file not found";
    return nullptr;
  }
  if (auto why = untrustedLibrary(file)) {
    error = *why;
    return nullptr;
  }
  // Absolute path, so that dlopen never searches elsewhere.
  const auto absolute = std::filesystem::absolute(file, ec);
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : (file.string() + ": cannot be loaded");
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, file.filename().string()));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const char* name) const {
  dlerror();
  return dlsym(handle_, name);
}

}  // namespace qv

#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdint>
#include <limits>

#include "platform/LibraryTrust.h"
#include "platform/NeededLibraries.h"
#include "platform/RegularFile.h"

namespace qv {

namespace {

void closeAll(std::vector<void*>& handles) {
  for (auto h = handles.rbegin(); h != handles.rend(); ++h) dlclose(*h);
  handles.clear();
}

// dlopen of an absolute path (so that the loader never searches), with its
// reason in `error` when it fails.
void* openByPath(const std::filesystem::path& absolute, std::string& error) {
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : (absolute.string() + ": cannot be loaded");
  }
  return handle;
}

// Loads the own libraries `library` (an absolute path) needs from its folder,
// those they need first, into `handles`; false with the reason in `error`.
bool openOwnNeeds(const std::filesystem::path& library, std::vector<void*>& handles,
                  std::string& error, int depth = 0) {
  std::string bytes, why;
  // A file that cannot be read here is the loader's to refuse.
  if (readRegularFile(library, std::numeric_limits<std::size_t>::max(), bytes, why) !=
      FileRead::Read)
    return true;
  for (const std::string& name : neededLibraries(bytes)) {
    if (name.rfind(SharedLibrary::kOwnLibraryPrefix, 0) != 0) continue;
    const std::filesystem::path beside = library.parent_path() / name;
    std::error_code ec;
    if (!std::filesystem::exists(beside, ec)) {
      error = library.filename().string() + " was not loaded: it needs " + name +
              " beside it in " + library.parent_path().string() +
              ", and there is none there (it is taken from that folder only); copy " + name +
              " there.";
      return false;
    }
    if (auto untrusted = untrustedLibrary(beside)) {
      error = *untrusted;
      return false;
    }
    // Own libraries need no more than a few levels of each other.
    if (depth < 4 && !openOwnNeeds(beside, handles, error, depth + 1)) return false;
    void* handle = openByPath(beside, error);
    if (!handle) return false;
    handles.push_back(handle);
  }
  return true;
}

}  // namespace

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
  const auto absolute = std::filesystem::absolute(file, ec);
  std::vector<void*> needed;
  void* handle = openOwnNeeds(absolute, needed, error) ? openByPath(absolute, error) : nullptr;
  if (!handle) {
    closeAll(needed);
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(
      new SharedLibrary(handle, file.filename().string(), std::move(needed)));
}

SharedLibrary::~SharedLibrary() {
  dlclose(handle_);
  closeAll(needed_);
}

void* SharedLibrary::symbol(const char* name) const {
  dlerror();
  return dlsym(handle_, name);
}

}  // namespace qv

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// A shared object loaded at run time (the card and probe libraries).
class SharedLibrary {
 public:
  static constexpr char kOwnLibraryPrefix[] = "libquorvane";

  // nullptr on failure, with a readable reason in `error`; a library that
  // someone other than the user could have changed is not loaded at all.
  // The program's own libraries it needs (named kOwnLibraryPrefix...) are
  // taken from its folder alone, judged as it is and loaded from there
  // first, so that the loader never looks for them elsewhere (LD_LIBRARY_PATH
  // included); a library without them beside it is refused.
  static std::unique_ptr<SharedLibrary> open(const std::filesystem::path& file,
                                             std::string& error);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // nullptr when the library has no such symbol.
  void* symbol(const char* name) const;

  template <typename F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

  // Looks `name` up into `out`. False when the library has no such routine;
  // then, unless `error` already holds a reason, it says which is missing.
  template <typename F>
  bool routine(const char* name, F& out, std::string& error) const {
    out = function<F>(name);
    if (!out && error.empty()) error = fileName_ + " has no routine " + name;
    return out != nullptr;
  }

 private:
  SharedLibrary(void* handle, std::string fileName, std::vector<void*> needed)
      : handle_(handle), fileName_(std::move(fileName)), needed_(std::move(needed)) {}
  void* handle_;
  std::string fileName_;
  // The own libraries loaded for it, closed after it.
  std::vector<void*> needed_;
};

}  // namespace qv

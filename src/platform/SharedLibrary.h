#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace qv {

// A shared object loaded at run time (the card and probe libraries).
class SharedLibrary {
 public:
  // nullptr on failure, with a readable reason in `error`; a library that
  // someone other than the user could have changed is not loaded at all.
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
  SharedLibrary(void* handle, std::string fileName)
      : handle_(handle), fileName_(std::move(fileName)) {}
  void* handle_;
  std::string fileName_;
};

}  // namespace qv

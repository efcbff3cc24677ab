#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace qv {

// A shared object loaded at run time (the card and probe libraries).
class SharedLibrary {
 public:
  // nullptr on failure, with a readable reason in `error`.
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

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace qv

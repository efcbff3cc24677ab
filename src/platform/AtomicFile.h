#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// Writes a file that replaces what may be a user's data: the text goes to a
// temporary name in the same folder and is renamed over the target only when
// everything was written. A writer that is dropped before `commit` leaves the
// old file as it was and no temporary behind.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False with `error()` set when the temporary cannot be created.
  bool open();
  bool write(std::string_view bytes);
  // Flushes, closes and renames; false with `error()` set on any failure.
  bool commit();
  // "<file>: <reason of the system>"
  const std::string& error() const { return error_; }

 private:
  void fail(const char* what);
  void discard();
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// Writes a whole file through AtomicFile.
bool replaceFile(const std::filesystem::path& target, std::string_view bytes, std::string& error);

}  // namespace qv

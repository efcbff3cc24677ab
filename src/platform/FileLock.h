#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace qv {

// One writer per file: held while a scan writes its data file, and let go
// when the program ends however it ends. The lock belongs to the file the
// name leads to (a link followed), not to the file's inode, which each
// replacement of the file changes; it is a name in the system's abstract
// socket space, so that no lock file is left behind.
class FileLock {
 public:
  // The lock on `file`, or nothing when another program holds it.
  static std::unique_ptr<FileLock> take(const std::filesystem::path& file);
  // What a scan refused for want of the lock on `file` says.
  static std::string heldText(const std::string& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace qv

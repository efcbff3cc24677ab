#pragma once

#include <sys/types.h>

#include <filesystem>

namespace qv::test {

// Makes a folder read-only for this process while it lives. Under root,
// whom folder permissions do not stop, the process also acts as "nobody"
// (effective user id only) until the guard ends.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::filesystem::path folder_;
  std::filesystem::perms old_;
  bool droppedRoot_ = false;
};

}  // namespace qv::test

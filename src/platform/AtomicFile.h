#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// What a symbolic link where the file belongs stands for.
enum class Links {
  // The file it points to is the one replaced (a user's data file, an
  // export, a configuration file kept elsewhere).
  Follow,
  // The link itself is replaced by the file, and nothing is written through
  // it: for the program's own files, where a link is no user's choice.
  Replace,
};

// The one way every writer replaces a file: the bytes go to a temporary
// beside the file, which is renamed over it once they are all there. The
// temporary is made with the old file's mode and, where the system permits,
// its owner and group (a new file gets 0666 less the umask). A file the user
// may not write is refused ("Permission denied"), as is a target that is not
// a regular file. Until placed, the temporary is removed when the program is
// ended by SIGINT or SIGTERM (where the program has not its own handler for
// them), and a file-size limit makes its writes fail (EFBIG) instead of
// ending the program.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { drop(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the temporary; its descriptor is the caller's to write and close.
  // -1 with errno set on failure.
  int start(const std::filesystem::path& file, Links links);
  // The file that is replaced: the one named, or with Links::Follow the
  // file a link there points to.
  const std::filesystem::path& target() const { return target_; }
  // Renames the temporary over the target; false with errno set.
  bool place();
  // Removes a temporary not placed.
  void drop();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int slot_ = -1;
};

// Writes a file that replaces what may be a user's data through a
// FileReplacement. A writer that is dropped before `commit` leaves the old
// file as it was and no temporary behind.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target, Links links = Links::Follow);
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
  std::filesystem::path name_;
  Links links_;
  FileReplacement replacement_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// Writes a whole file through AtomicFile.
bool replaceFile(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                 Links links = Links::Follow);

}  // namespace qv

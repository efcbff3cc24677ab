/*
 * Reads a file in 64 KiB blocks after checking on the opened descriptor that it is a regular file.
 * Line lengths are counted as the bytes arrive, so an over-long line stops the read at once.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& file, std::size_t lineLimit,
                         std::string& text, std::string& why) {
  text.clear();
  // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::Missing;
    why = std::string("cannot be read: ") + std::strerror(errno);
    return FileRead::Refused;
  }
  struct stat st {};
  // fstat on the open descriptor checks the file actually opened, not whatever the name leads to
  // later. If fstat fails, st stays zeroed and kindOf gives "is not a regular file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = kindOf(st.st_mode);
    ::close(fd);
    return FileRead::Refused;
  }
  char buffer[65536];
  std::size_t lineLength = 0, line = 1;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; any other error ends the read.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return FileRead::Refused;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        lineLength = 0;
        ++line;
      } else if (buffer[i] != '\r' && ++lineLength > lineLimit) {
        why = "has a line longer than " + std::to_string(lineLimit / 1024) + " KB (line " +
              std::to_string(line) + ")";
        ::close(fd);
        // The blocks already appended are dropped, so a refused file leaves no partial text.
        text.clear();
        return FileRead::Refused;
      }
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return FileRead::Read;
}

}  // namespace qv

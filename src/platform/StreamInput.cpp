#include "platform/StreamInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

long readSome(std::FILE* file, char* into, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(::fileno(file), into, size);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

void widenPipe(std::FILE* file) {
  const int fd = ::fileno(file);
  struct stat st {};
  // Refused beyond the system's limit: the pipe then stays as it was.
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

}  // namespace qv

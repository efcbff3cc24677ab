/*
 * Takes a per-file writer lock by binding a Unix socket to a name in the abstract namespace, built
 * from a hash of the file's resolved path. The bound descriptor is the lock: closing it in the
 * destructor, or the process ending, frees the name.
 */
#include "platform/FileLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace qv {

std::unique_ptr<FileLock> FileLock::take(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
  // A path that cannot be resolved still gets a lock, keyed on its absolute form.
  if (ec) target = std::filesystem::absolute(file, ec);
  // The path's 64-bit FNV-1a: a socket name holds at most 107 bytes.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : target.string()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Two spellings of one file resolve to one target and so to one name. While another process
  // holds that name, the bind below fails and take returns nullptr.
  const std::string name = "quorvane-writer-" + std::to_string(h);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // The length counts the leading zero byte and the name but no terminator, since an abstract name
  // is matched byte for byte over exactly that length.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

std::string FileLock::heldText(const std::string& file) {
  return file +
         " is being written by another scan; wait until it ends or choose another file. No scan "
         "was made.";
}

FileLock::~FileLock() {
  ::close(fd_);
}

}  // namespace qv

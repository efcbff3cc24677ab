/*
 * Reaches the card's ports through an I/O region's resource file. Each access is a one-byte pread
 * or pwrite at the port's offset, and the descriptor is closed when the object is destroyed.
 */
#include "pci/ResourceFilePorts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qv::pci {

std::unique_ptr<ResourceFilePorts> ResourceFilePorts::open(const std::filesystem::path& file,
                                                           bool write) {
  // O_CLOEXEC keeps the descriptor out of child processes. On failure the caller gets nothing,
  // with errno left from open.
  const int fd = ::open(file.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<ResourceFilePorts>(new ResourceFilePorts(fd, file));
}

ResourceFilePorts::~ResourceFilePorts() { ::close(fd_); }

int ResourceFilePorts::read(std::uint32_t offset, std::uint8_t& value) {
  const ssize_t n = ::pread(fd_, &value, 1, offset);
  // A negative count reports errno. A count of zero means no byte moved, and it reports EIO.
  return n == 1 ? 0 : n < 0 ? errno : EIO;
}

int ResourceFilePorts::write(std::uint32_t offset, std::uint8_t value) {
  const ssize_t n = ::pwrite(fd_, &value, 1, offset);
  return n == 1 ? 0 : n < 0 ? errno : EIO;
}

}  // namespace qv::pci

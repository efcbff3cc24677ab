/*
 * Reaches ports with the x86 inb and outb instructions after ioperm grants the region. open asks
 * for the permission and the destructor gives back the same range. On other processors open fails
 * with ENOSYS, reads give 0xFF and writes return ENOSYS.
 */
#include "pci/IoPortPorts.h"

#include <cerrno>
#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QV_HAS_IOPORTS 1
#else
#define QV_HAS_IOPORTS 0
#endif

namespace qv::pci {

std::unique_ptr<IoPortPorts> IoPortPorts::open(std::uint64_t start, std::uint64_t count) {
#if QV_HAS_IOPORTS
  // ioperm reaches the first 64 K ports, where PCI I/O regions lie.
  if (start + count > 0x10000) {
    errno = ERANGE;
    return nullptr;
  }
  // On refusal, ioperm has set errno, which the caller reads.
  if (ioperm(static_cast<unsigned long>(start), static_cast<unsigned long>(count), 1) != 0)
    return nullptr;
  return std::unique_ptr<IoPortPorts>(new IoPortPorts(start, count));
#else
  (void)start;
  (void)count;
  errno = ENOSYS;
  return nullptr;
#endif
}

IoPortPorts::~IoPortPorts() {
#if QV_HAS_IOPORTS
  ioperm(static_cast<unsigned long>(start_), static_cast<unsigned long>(count_), 0);
#endif
}

int IoPortPorts::read(std::uint32_t offset, std::uint8_t& value) {
#if QV_HAS_IOPORTS
  value = inb(static_cast<unsigned short>(start_ + offset));
  return 0;
#else
  (void)offset;
  value = 0xFF;
  return ENOSYS;
#endif
}

int IoPortPorts::write(std::uint32_t offset, std::uint8_t value) {
#if QV_HAS_IOPORTS
  outb(value, static_cast<unsigned short>(start_ + offset));
  return 0;
#else
  (void)offset;
  (void)value;
  return ENOSYS;
#endif
}

std::string IoPortPorts::name() const {
  char b[48];
  // The end is the last port, inclusive: start 0xE000 with 16 ports gives "ioperm ports
  // e000-e00f".
  std::snprintf(b, sizeof b, "ioperm ports %llx-%llx", static_cast<unsigned long long>(start_),
                static_cast<unsigned long long>(start_ + count_ - 1));
  return b;
}

}  // namespace qv::pci

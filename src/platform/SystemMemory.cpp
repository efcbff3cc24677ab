/*
 * Asks sysconf for the physical memory, and, where madvise knows MADV_HUGEPAGE, advises large
 * pages over the 2 MiB-aligned part of a block.
 */
#include "platform/SystemMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qv {

std::uint64_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

void preferLargePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  // begin rounds up and end rounds down to 2 MiB, so only whole large pages inside the block are
  // advised. A 3 MiB block starting 1 MiB past a boundary covers exactly one.
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLarge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace qv

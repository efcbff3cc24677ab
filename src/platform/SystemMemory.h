#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// The machine's physical memory in bytes (0 when the system does not say).
std::uint64_t physicalMemoryBytes();

// Asks the system to back a large, not yet touched block with large pages:
// filling it then costs a page fault per 2 MiB instead of per 4 KiB. Only
// advice; nothing changes where the system does not take it.
void preferLargePages(void* block, std::size_t bytes);

}  // namespace qv

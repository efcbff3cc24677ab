// The scan data file reader (Open Scan, quorvane-cli info and export) on
// arbitrary bytes, read from an in-memory regular file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/ScanFileReader.h"
#include "platform/SilentOperator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("scan.dat", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  qv::HeightGrid grid;
  qv::SilentOperator op;
  const bool read = qv::readScanFile("/proc/self/fd/" + std::to_string(fd), grid, op);
  // Whatever happened, the counts describe the heights held.
  if (grid.z.size() != static_cast<std::size_t>(grid.columns()) * grid.gridrows) std::abort();
  if (read && grid.gridrows <= 0) std::abort();
  return 0;
}

// The resume of a cut data file on arbitrary bytes: the rows the lenient
// reader keeps, continued by the data file writer from the bytes it says
// they end at, must read back with every kept height and every new height in
// its own row and column.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "data/ScanFileReader.h"
#include "data/ScanFileWriter.h"
#include "platform/SilentOperator.h"

namespace {

std::filesystem::path folder() {
  // A memory file system where there is one: every row is synced.
  return fuzzFolder(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp", "resume");
}

// The height the continued scan writes at row i, column j: exact in four decimals.
float newHeight(int i, int j) {
  return static_cast<float>((i * 31 + j) % 1000) / 8.0f;
}

constexpr std::uint64_t kMostHeights = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = folder() / "cut.dat";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qv::SilentOperator op;
  qv::HeightGrid kept;
  const qv::ScanFileRows rows = qv::readCompleteRows(file, kept, op);
  if (!rows.cutShort()) return 0;
  const int cols = kept.columns();
  if (static_cast<std::uint64_t>(rows.announced) * static_cast<std::uint64_t>(cols) > kMostHeights)
    return 0;
  if (rows.held <= 0 || rows.heldBytes > size) std::abort();

  qv::ScanFileWriter writer;
  if (!writer.resume(file, rows.heldBytes)) std::abort();
  for (int i = rows.held; i < rows.announced; ++i) {
    for (int j = 0; j < cols; ++j) writer.value(newHeight(i, j));
    if (!writer.endRow()) std::abort();
  }
  if (!writer.close()) std::abort();

  qv::HeightGrid resumed;
  if (!qv::readScanFile(file, resumed, op)) std::abort();
  if (resumed.gridrows != rows.announced || resumed.columns() != cols) std::abort();
  for (int i = 0; i < rows.announced; ++i)
    for (int j = 0; j < cols; ++j) {
      const float want = i < rows.held ? kept.at(j, i) : newHeight(i, j);
      if (!(resumed.at(j, i) == want)) std::abort();
    }
  return 0;
}

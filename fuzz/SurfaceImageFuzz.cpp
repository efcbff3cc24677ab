// The simulated surface's image loader (PGM and PNG) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "sim/GreyImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    // PNG files start with byte 0x89; everything else is read as a PGM.
    const auto image = size > 0 && data[0] == 0x89 ? qv::sim::GreyImage::fromPng(bytes, "f.png")
                                                   : qv::sim::GreyImage::fromPgm(bytes, "f.pgm");
    if (image.values.size() != static_cast<std::size_t>(image.columns) * image.rows) std::abort();
    for (float v : image.values)
      if (!(v >= 0 && v <= 1)) std::abort();
  } catch (const std::runtime_error&) {
  }
  return 0;
}

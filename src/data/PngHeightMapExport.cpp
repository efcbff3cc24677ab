#include "data/PngHeightMapExport.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/ByteOrder.h"
#include "platform/SystemMemory.h"
#include "text/NumberText.h"

namespace qv {

namespace {

// A chunk: length, type, data, CRC of type and data.
void putChunk(ExportWriter& out, const char (&type)[5], std::string_view data) {
  char* o = out.room(8);
  o = putBe32(o, static_cast<std::uint32_t>(data.size()));
  std::memcpy(o, type, 4);
  out.advance(o + 4);
  out.putAll(data);
  std::uint32_t crc = libdeflate_crc32(0, type, 4);
  // Like zlib, libdeflate answers a null pointer with a new CRC's start value.
  if (!data.empty()) crc = libdeflate_crc32(crc, data.data(), data.size());
  out.advance(putBe32(out.room(4), crc));
}

void putText(ExportWriter& out, std::string_view keyword, const std::string& text) {
  std::string data(keyword);
  data += '\0';
  data += text;
  putChunk(out, "tEXt", data);
}

// The compressed pixels leave in IDAT chunks of this size.
constexpr size_t kIdatSize = 1 << 18;

// A block of bytes left unset until written, on large pages where the system
// gives them: this machine's kind fills fresh small pages at a fraction of the
// speed of the deflater.
struct Bytes {
  explicit Bytes(size_t n) : size(n), data(new unsigned char[n]) { preferLargePages(data.get(), n); }
  size_t size;
  std::unique_ptr<unsigned char[]> data;
};

// Filters the whole picture (row 0 at the top, the last scan line) into
// `filtered` on `lanes` threads, 512 rows at a time: each lane takes the next
// rows nobody has taken, so that a lane whose core is busier takes fewer.
// Every row's bytes are the same whichever lane made them. The hooks run on
// the calling thread for every row, in order.
void filterPicture(const HeightGrid& grid, unsigned char* filtered, const RowHooks& hooks,
                   int lanes) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const size_t rowBytes = 1 + 2 * static_cast<size_t>(cols);
  constexpr int kRows = 512;
  const int parts = (rows + kRows - 1) / kRows;
  std::atomic<int> next{0};
  int announced = 0;
  const auto announce = [&](int upTo) {
    for (; announced < upTo; ++announced) {
      hooks.reportProgress(static_cast<double>(announced + 1) / rows);
      hooks.beforeRow(announced);
    }
  };
  // `caller`: the calling thread, which runs the hooks.
  const auto work = [&](bool caller) {
    for (int part = next++; part < parts; part = next++) {
      const int lo = part * kRows;
      const int hi = std::min(rows, lo + kRows);
      if (caller) announce(hi);
      filterPngRows(grid, lo, hi - lo, filtered + rowBytes * static_cast<size_t>(lo));
    }
  };
  std::exception_ptr failure;
  {
    std::jthread second;
    if (lanes >= 2 && parts >= 2)
      second = std::jthread([&] {
        try {
          work(false);
        } catch (...) {
          failure = std::current_exception();
          next = parts;
        }
      });
    try {
      work(true);
    } catch (...) {
      next = parts;  // the second lane stops after its rows in hand
      throw;
    }
  }
  if (failure) std::rethrow_exception(failure);
  announce(rows);
}

}  // namespace

bool pngHeightMapFits(const HeightGrid& grid) {
  return grid.gridrows > 0 && grid.columns() > 0;
}

std::uint16_t heightLevel(float z, float zmin, float zmax) {
  if (z > kInvalidHeight) return 0;
  if (!(zmax > zmin)) return 1;
  const double v = 65534.0 * (static_cast<double>(z) - zmin) / (static_cast<double>(zmax) - zmin);
  if (!(v > 0)) return 1;
  if (v >= 65534) return 65535;
  // roundhalfup(v), the integer part of v + 0.5: v + 0.5 is positive here, so
  // the conversion, which drops the fraction, gives it without a call (this
  // runs for every pixel).
  return static_cast<std::uint16_t>(1 + static_cast<int>(v + 0.5));
}

void filterPngRows(const HeightGrid& grid, int first, int count, unsigned char* lines) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const size_t rowBytes = 1 + 2 * static_cast<size_t>(cols);
  const float zmin = grid.zmin;
  const float zmax = grid.zmax;
  // heightLevel's 65534 (z - zmin) / (zmax - zmin) through a multiplication,
  // which differs from the division by a few units in the last place at
  // most: it decides the level wherever v + 0.5 is not within 1e-6 of an
  // integer, and heightLevel itself everywhere else (near a rounding edge,
  // below zmin, above zmax, invalid points; a flat or empty range scales
  // every height to 0). This runs for every pixel, and a division takes
  // several times as long.
  const double lo = zmin;
  const double scale = zmax > zmin ? 65534.0 / (static_cast<double>(zmax) - zmin) : 0.0;
  const auto level = [&](float z) {
    const double t = (static_cast<double>(z) - lo) * scale + 0.5;
    if (t > 1 && t < 65534 && z <= kInvalidHeight) {
      const int whole = static_cast<int>(t);
      const double fraction = t - whole;
      if (fraction > 1e-6 && fraction < 1 - 1e-6) return static_cast<std::uint16_t>(1 + whole);
    }
    return heightLevel(z, zmin, zmax);
  };
  // The grid keeps each column together: a block of rows is made column by
  // column, each column's heights read in one run, each row's bytes written
  // a sample at a time. Long runs: a jump to the next column costs a cache
  // and often a page-table miss (512 rows took about half the processor
  // time of 64 here).
  constexpr int kBlock = 512;
  for (int b = 0; b < count; b += kBlock) {
    const int n = std::min(kBlock, count - b);
    unsigned char* const block = lines + rowBytes * static_cast<size_t>(b);
    std::uint16_t left[kBlock] = {};
    for (int k = 0; k < n; ++k) block[rowBytes * static_cast<size_t>(k)] = 1;  // Sub
    for (int j = 0; j < cols; ++j) {
      // The picture's row first + b + k is the grid's row rows - 1 - first - b - k.
      const float* z = grid.z.data() + static_cast<size_t>(j) * static_cast<size_t>(rows) +
                       static_cast<size_t>(rows - 1 - first - b);
      unsigned char* o = block + 1 + 2 * static_cast<size_t>(j);
      for (int k = 0; k < n; ++k, o += rowBytes) {
        const std::uint16_t v = level(z[-k]);
        o[0] = static_cast<unsigned char>((v >> 8) - (left[k] >> 8));
        o[1] = static_cast<unsigned char>((v & 0xFF) - (left[k] & 0xFF));
        left[k] = v;
      }
    }
  }
}

void writePngHeightMap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                       int lanes) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  out.put("\x89PNG\r\n\x1a\n");
  std::array<char, 13> ihdr{};
  char* o = putBe32(ihdr.data(), static_cast<std::uint32_t>(cols));
  o = putBe32(o, static_cast<std::uint32_t>(rows));
  o[0] = 16;  // bits per sample
  o[1] = 0;   // grey; compression, filter and interlace methods 0
  putChunk(out, "IHDR", {ihdr.data(), ihdr.size()});
  putText(out, "zmin", exactNumber(grid.zmin));
  putText(out, "zmax", exactNumber(grid.zmax));
  putText(out, "Y Resolution", exactNumber(grid.gridyres));
  putText(out, "X Resolution", exactNumber(grid.gridxres));
  putText(out, "Units", "inch");
  putText(out, "Description",
          "Heights: a pixel value v from 1 to 65535 is zmin + (v - 1) (zmax - zmin) / 65534; "
          "0 is a point without a measurement. The bottom row is the first scan line, "
          "rows are Y Resolution apart, columns X Resolution.");

  // The whole picture is filtered first, then deflated in one call:
  // libdeflate works on whole buffers only, at two to three times zlib's
  // speed.
  Bytes filtered((1 + 2 * static_cast<size_t>(cols)) * static_cast<size_t>(rows));
  filterPicture(grid, filtered.data.get(), hooks, lanes);

  // Level 1: on reliefs with a probe's noise the default level saved at most
  // about 6 % of the size, at several times the time.
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
      libdeflate_alloc_compressor(1), libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();
  Bytes packed(libdeflate_zlib_compress_bound(compressor.get(), filtered.size));
  const size_t n = libdeflate_zlib_compress(compressor.get(), filtered.data.get(), filtered.size,
                                            packed.data.get(), packed.size);
  if (n == 0) throw std::bad_alloc();  // the bound always holds the stream
  const auto stream = reinterpret_cast<const char*>(packed.data.get());
  for (size_t at = 0; at < n && !out.failed(); at += kIdatSize)
    putChunk(out, "IDAT", {stream + at, std::min(kIdatSize, n - at)});
  putChunk(out, "IEND", {});
}

}  // namespace qv

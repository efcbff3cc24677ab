#include "data/PngHeightMapExport.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "data/ByteOrder.h"
#include "data/GridRows.h"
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
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // zlib answers a null pointer with a new CRC's start value: an empty chunk adds nothing.
  if (!data.empty()) crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.advance(putBe32(out.room(4), static_cast<std::uint32_t>(crc)));
}

void putText(ExportWriter& out, std::string_view keyword, const std::string& text) {
  std::string data(keyword);
  data += '\0';
  data += text;
  putChunk(out, "tEXt", data);
}

// The compressed pixels leave in IDAT chunks of this size.
constexpr size_t kIdatSize = 1 << 18;

class IdatStream {
 public:
  explicit IdatStream(ExportWriter& out) : out_(out), buf_(kIdatSize) {
    // Level 1: on reliefs with a probe's noise the default level saved at
    // most about 6 % of the size, at seven to ten times the time.
    // With these fixed settings zlib fails only for want of memory.
    if (deflateInit2(&z_, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    z_.next_out = buf_.data();
    z_.avail_out = static_cast<uInt>(buf_.size());
  }
  ~IdatStream() { deflateEnd(&z_); }
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  void add(const unsigned char* data, size_t n) { run(data, n, Z_NO_FLUSH); }
  void finish() { run(nullptr, 0, Z_FINISH); }

 private:
  void run(const unsigned char* data, size_t n, int flush) {
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    for (;;) {
      const int r = deflate(&z_, flush);
      if (r == Z_STREAM_ERROR) throw std::bad_alloc();  // a stream that was never set up
      if (z_.avail_out == 0) emit();
      if (flush == Z_FINISH ? r == Z_STREAM_END : z_.avail_in == 0) break;
    }
    if (flush == Z_FINISH) emit();
  }
  void emit() {
    const size_t used = buf_.size() - z_.avail_out;
    if (used > 0) putChunk(out_, "IDAT", {reinterpret_cast<const char*>(buf_.data()), used});
    z_.next_out = buf_.data();
    z_.avail_out = static_cast<uInt>(buf_.size());
  }

  ExportWriter& out_;
  std::vector<unsigned char> buf_;
  z_stream z_{};
};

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
  return static_cast<std::uint16_t>(1 + roundhalfup(v));
}

void filterPngRow(const float* z, int cols, float zmin, float zmax, unsigned char* line) {
  line[0] = 1;
  std::uint16_t left = 0;
  for (int j = 0; j < cols; ++j) {
    const std::uint16_t v = heightLevel(z[j], zmin, zmax);
    line[1 + 2 * static_cast<size_t>(j)] = static_cast<unsigned char>((v >> 8) - (left >> 8));
    line[2 + 2 * static_cast<size_t>(j)] = static_cast<unsigned char>((v & 0xFF) - (left & 0xFF));
    left = v;
  }
}

void writePngHeightMap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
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

  const size_t rowBytes = 1 + 2 * static_cast<size_t>(cols);
  std::vector<unsigned char> line(rowBytes);
  IdatStream idat(out);
  GridRows rowsOf(grid);
  for (int k = 0; k < rows && !out.failed(); ++k) {
    hooks.reportProgress(static_cast<double>(k + 1) / rows);
    hooks.beforeRow(k);
    // The picture's top row first.
    filterPngRow(rowsOf.row(rows - 1 - k), cols, grid.zmin, grid.zmax, line.data());
    idat.add(line.data(), line.size());
  }
  idat.finish();
  putChunk(out, "IEND", {});
}

}  // namespace qv

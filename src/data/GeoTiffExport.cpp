#include "data/GeoTiffExport.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "data/ByteOrder.h"
#include "data/GridRows.h"
#include "data/ScanDescription.h"

namespace qv {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr std::uint64_t kStripBytes = 256 * 1024;

// The file libtiff lays out, without its pixels. libtiff writes the header,
// then each strip as one write straight from the buffer it is handed (here
// `placeholder`, which is never read), then the directory, and last puts
// the directory's place into the header. The bytes before the first strip
// and after the last are kept; the strips are only noted, and made from the
// grid when the file goes out in order. Anything that does not fit that
// picture makes the layout unusable.
class TiffLayout {
 public:
  explicit TiffLayout(const void* placeholder) : placeholder_(placeholder) {}

  tmsize_t write(const void* data, tmsize_t n) {
    const auto size = static_cast<std::uint64_t>(n);
    if (data == placeholder_) {
      if (pos_ != (strips_.empty() ? head_.size() : stripsEnd())) usable_ = false;
      strips_.push_back({pos_, size});
    } else {
      std::vector<char>* part = nullptr;
      std::uint64_t at = pos_;
      if (strips_.empty() || pos_ + size <= strips_.front().offset) {
        part = &head_;
      } else if (pos_ >= stripsEnd()) {
        part = &tail_;
        at -= stripsEnd();
      }
      if (!part) {
        usable_ = false;
      } else {
        if (part->size() < at + size) part->resize(at + size);
        std::memcpy(part->data() + at, data, size);
      }
    }
    pos_ += size;
    end_ = std::max(end_, pos_);
    return n;
  }
  tmsize_t read(void*, tmsize_t) {
    usable_ = false;  // a writer that reads back is not the one described above
    return 0;
  }
  toff_t seek(toff_t offset, int whence) {
    if (whence == SEEK_CUR) offset += pos_;
    if (whence == SEEK_END) offset += end_;
    pos_ = offset;
    return pos_;
  }
  toff_t size() const { return end_; }

  struct Strip {
    std::uint64_t offset;
    std::uint64_t size;
  };
  bool usable() const { return usable_; }
  const std::vector<char>& head() const { return head_; }
  const std::vector<char>& tail() const { return tail_; }
  const std::vector<Strip>& strips() const { return strips_; }

 private:
  std::uint64_t stripsEnd() const { return strips_.back().offset + strips_.back().size; }

  const void* placeholder_;
  std::vector<char> head_, tail_;
  std::vector<Strip> strips_;
  std::uint64_t pos_ = 0, end_ = 0;
  bool usable_ = true;
};

TiffLayout& layoutOf(thandle_t h) {
  return *static_cast<TiffLayout*>(h);
}
tmsize_t readProc(thandle_t h, void* data, tmsize_t n) {
  return layoutOf(h).read(data, n);
}
tmsize_t writeProc(thandle_t h, void* data, tmsize_t n) {
  return layoutOf(h).write(data, n);
}
toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  return layoutOf(h).seek(offset, whence);
}
int closeProc(thandle_t) {
  return 0;
}
toff_t sizeProc(thandle_t h) {
  return layoutOf(h).size();
}
int mapProc(thandle_t, void**, toff_t*) {
  return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

// What libtiff or libgeotiff complained of first.
int noteProblem(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto& problem = *static_cast<std::string*>(user);
  if (problem.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    problem = std::string(module ? module : "libtiff") + ": " + text;
  }
  return 1;  // handled: nothing goes to standard error
}

int rowsPerStrip(int cols) {
  return static_cast<int>(std::max<std::uint64_t>(1, kStripBytes / (4 * static_cast<std::uint64_t>(cols))));
}

std::string description(const HeightGrid& grid) {
  return scanGeometryText(grid) +
         ". Heights in inches; pixel centres at x = column x X Resolution, y = row x Y "
         "Resolution (inches), the first scan line at the bottom; NaN where nothing was "
         "measured.";
}

// The georeferencing tags and GDAL's own, which libtiff does not know by
// itself. The GeoTIFF ones are written here rather than through libgeotiff:
// that library brings in a projection library and its network and database
// libraries, whose loading cost every start of the program several
// milliseconds, for five fixed keys.
constexpr ttag_t kModelPixelScale = 33550, kModelTiepoint = 33922, kGeoKeyDirectory = 34735,
                 kGeoDoubleParams = 34736, kGeoAsciiParams = 34737, kGdalMetadata = 42112,
                 kGdalNoData = 42113;
const TIFFFieldInfo kExtraTags[] = {
    {kModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoPixelScale")},
    {kModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoTiePoints")},
    {kGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectory")},
    {kGeoDoubleParams, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubleParams")},
    {kGeoAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoASCIIParams")},
    {kGdalMetadata, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
    {kGdalNoData, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")},
};

// A plane of its own (no place on the earth) measured in inches: the keys
// of the GeoTIFF key directory, in the order of their ids. A key's value is
// either in place (Location 0) or Count entries at Offset in one of the two
// parameter tags; an ASCII parameter ends in '|'.
constexpr char kCitation[] = "Quorvane scan, local plane in inches|";
constexpr std::uint16_t kUserDefined = 32767, kPixelIsArea = 1;
constexpr std::uint16_t kGeoKeys[] = {
    1, 1, 0, 5,  // directory version, key revision 1.0, five keys
    1024, 0, 1, kUserDefined,  // model type
    1025, 0, 1, kPixelIsArea,  // raster type
    1026, static_cast<std::uint16_t>(kGeoAsciiParams), sizeof kCitation - 1, 0,  // citation
    3076, 0, 1, kUserDefined,                                        // linear units
    3077, static_cast<std::uint16_t>(kGeoDoubleParams), 1, 0,        // their size in metres
};

// Lays the file out with libtiff: every tag, the georeferencing and where
// each strip goes, the strips written from `placeholder` (room for the
// widest); empty `problem` when it worked.
void layOut(const HeightGrid& grid, TiffLayout& layout, std::vector<char>& placeholder,
            std::string& problem) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const int perStrip = rowsPerStrip(cols);
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                       TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), noteProblem, &problem);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), noteProblem, &problem);
  // "l": little-endian whatever the machine, as the strips are made.
  TIFF* tif = TIFFClientOpenExt("GeoTIFF", "wl", &layout, readProc, writeProc, seekProc, closeProc,
                                sizeProc, mapProc, unmapProc, options.get());
  if (!tif) {
    if (problem.empty()) problem = "libtiff could not start the file";
    return;
  }
  if (TIFFMergeFieldInfo(tif, kExtraTags, std::size(kExtraTags)) != 0 && problem.empty())
    problem = "libtiff could not take the GeoTIFF and GDAL tags";
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(cols));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(perStrip));
  TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, description(grid).c_str());
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "Quorvane");
  // GDAL's own tags: the band's name and unit, and the no-data value.
  TIFFSetField(tif, kGdalMetadata,
               "<GDALMetadata>\n"
               "  <Item name=\"DESCRIPTION\" sample=\"0\" role=\"description\">height</Item>\n"
               "  <Item name=\"UNITTYPE\" sample=\"0\" role=\"unittype\">inch</Item>\n"
               "</GDALMetadata>");
  TIFFSetField(tif, kGdalNoData, "nan");

  // Pixel (0, 0) is the top-left one, whose centre is column 0 of the last
  // row: its corner lies half a pixel further out.
  const double scale[3] = {grid.gridxres, grid.gridyres, 0};
  const double tiepoint[6] = {0, 0, 0, -grid.gridxres / 2, (rows - 0.5) * grid.gridyres, 0};
  TIFFSetField(tif, kModelPixelScale, 3, scale);
  TIFFSetField(tif, kModelTiepoint, 6, tiepoint);
  TIFFSetField(tif, kGeoKeyDirectory, static_cast<int>(std::size(kGeoKeys)), kGeoKeys);
  TIFFSetField(tif, kGeoDoubleParams, 1, &kMetresPerInch);
  TIFFSetField(tif, kGeoAsciiParams, kCitation);

  const std::uint64_t rowBytes = 4 * static_cast<std::uint64_t>(cols);
  for (int first = 0, k = 0; first < rows && problem.empty(); first += perStrip, ++k) {
    const auto bytes = static_cast<tmsize_t>(std::min(perStrip, rows - first) * rowBytes);
    if (TIFFWriteRawStrip(tif, static_cast<std::uint32_t>(k), placeholder.data(), bytes) != bytes &&
        problem.empty())
      problem = "libtiff could not place a strip";
  }
  TIFFClose(tif);  // writes the directory
}

// The pixels of image rows first ... first + n - 1 (the grid's rows from the
// top down), a NaN for each point without a measurement.
void putStrip(const HeightGrid& grid, GridRows& rowsOf, int first, int n, ExportWriter& out,
              const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  constexpr int kPiece = static_cast<int>(ExportWriter::kMaxPiece / 4);
  const float noData = geoTiffNoData();
  for (int k = first; k < first + n && !out.failed(); ++k) {
    hooks.reportProgress(static_cast<double>(k + 1) / rows);
    hooks.beforeRow(k);
    const float* z = rowsOf.row(rows - 1 - k);
    for (int j = 0; j < cols; j += kPiece) {
      const int m = std::min(kPiece, cols - j);
      char* o = out.room(4 * static_cast<size_t>(m));
      for (int t = j; t < j + m; ++t) o = putLeFloat(o, z[t] > kInvalidHeight ? noData : z[t]);
      out.advance(o);
    }
  }
}

}  // namespace

float geoTiffNoData() {
  return std::numeric_limits<float>::quiet_NaN();
}

bool geoTiffFits(const HeightGrid& grid) {
  // The pixels and some room for the directory within 32-bit offsets.
  return grid.gridrows > 0 && grid.columns() > 0 &&
         4 * static_cast<std::uint64_t>(grid.gridrows) * static_cast<std::uint64_t>(grid.columns()) <
             0xFF000000ull;
}

std::optional<std::string> writeGeoTiff(const HeightGrid& grid, ExportWriter& out,
                                        const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int perStrip = rowsPerStrip(grid.columns());
  const std::uint64_t rowBytes = 4 * static_cast<std::uint64_t>(grid.columns());
  std::vector<char> placeholder(static_cast<size_t>(std::min(perStrip, rows) * rowBytes));
  TiffLayout layout(placeholder.data());
  std::string problem;
  layOut(grid, layout, placeholder, problem);
  const auto& strips = layout.strips();
  const size_t stripCount = static_cast<size_t>((rows + perStrip - 1) / perStrip);
  if (problem.empty() &&
      (!layout.usable() || strips.size() != stripCount ||
       layout.head().size() != strips.front().offset ||
       strips.back().offset + strips.back().size - strips.front().offset != rows * rowBytes))
    problem = "the GeoTIFF's layout is not the expected one";
  if (!problem.empty()) return problem;

  out.putAll({layout.head().data(), layout.head().size()});
  GridRows rowsOf(grid);
  for (size_t k = 0; k < strips.size(); ++k) {
    const int first = static_cast<int>(k) * perStrip;
    putStrip(grid, rowsOf, first, std::min(perStrip, rows - first), out, hooks);
  }
  out.putAll({layout.tail().data(), layout.tail().size()});
  return std::nullopt;
}

}  // namespace qv

/*
 * Exports a height grid as an X3P archive: a stored zip holding main.xml, bindata/data.bin of
 * little-endian doubles, and md5checksum.hex. main.xml carries data.bin's MD5, and the zip's local
 * header carries its CRC before the bytes. writeX3p therefore builds every row twice: once to
 * compute both checksums, and once to write it. x3pFits tells whether the archive stays within the
 * zip's 32-bit limit.
 */
#include "data/X3pExport.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "data/ByteOrder.h"
#include "data/GridRows.h"
#include "data/Md5.h"
#include "data/StoredZip.h"
#include "text/NumberText.h"

namespace qv {

namespace {

constexpr double kMetresPerInch = 0.0254;
// Room for the description and the zip's headers and directory.
constexpr std::uint64_t kRoomBeyondHeights = 64 * 1024;

// Row i's bytes of data.bin: heights in metres, NaN where nothing was measured.
void makeRow(const float* z, int cols, std::vector<char>& bytes) {
  // Heights above kInvalidHeight become NaN; the others are converted from inches, so 1.0 becomes
  // 0.0254. `bytes` must already hold 8 bytes per column.
  const double invalid = std::numeric_limits<double>::quiet_NaN();
  char* o = bytes.data();
  for (int j = 0; j < cols; ++j)
    o = putLeDouble(o, z[j] > kInvalidHeight ? invalid : z[j] * kMetresPerInch);
}

// The increment is the grid resolution in metres: 0.001 inch gives 2.54e-5, as text from
// shortestNumber.
std::string incrementalAxis(const char* name, double inches) {
  return std::string("      <") + name +
         ">\n"
         "        <AxisType>I</AxisType>\n"
         "        <DataType>D</DataType>\n"
         "        <Increment>" +
         shortestNumber(inches * kMetresPerInch) +
         "</Increment>\n"
         "        <Offset>0</Offset>\n"
         "      </" +
         name + ">\n";
}

// CX takes gridxres and CY gridyres; SizeX is the column count and SizeY the row count. The data
// MD5 must be known before this text exists.
std::string description(const HeightGrid& grid, const std::string& dataMd5) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<p:ISO5436_2 xmlns:p=\"http://www.opengps.eu/2008/ISO5436_2\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://www.opengps.eu/2008/ISO5436_2 "
         "http://www.opengps.eu/2008/ISO5436_2/ISO5436_2.xsd\">\n"
         "  <Record1>\n"
         "    <Revision>ISO5436 - 2000</Revision>\n"
         "    <FeatureType>SUR</FeatureType>\n"
         "    <Axes>\n" +
         incrementalAxis("CX", grid.gridxres) + incrementalAxis("CY", grid.gridyres) +
         "      <CZ>\n"
         "        <AxisType>A</AxisType>\n"
         "        <DataType>D</DataType>\n"
         "        <Increment>1</Increment>\n"
         "        <Offset>0</Offset>\n"
         "      </CZ>\n"
         "    </Axes>\n"
         "  </Record1>\n"
         "  <Record3>\n"
         "    <MatrixDimension>\n"
         "      <SizeX>" +
         std::to_string(grid.columns()) + "</SizeX>\n      <SizeY>" +
         std::to_string(grid.gridrows) +
         "</SizeY>\n"
         "      <SizeZ>1</SizeZ>\n"
         "    </MatrixDimension>\n"
         "    <DataLink>\n"
         "      <PointDataLink>bindata/data.bin</PointDataLink>\n"
         "      <MD5ChecksumPointData>" +
         dataMd5 +
         "</MD5ChecksumPointData>\n"
         "    </DataLink>\n"
         "  </Record3>\n"
         "  <Record4>\n"
         "    <ChecksumFile>md5checksum.hex</ChecksumFile>\n"
         "  </Record4>\n"
         "</p:ISO5436_2>\n";
}

}  // namespace

// Eight bytes per height plus the fixed room must fit in kMaxBytes, and an empty grid is refused.
// For example, 1000 by 1000 heights take 8,000,000 + 65,536 bytes and fit.
bool x3pFits(const HeightGrid& grid) {
  return grid.gridrows > 0 && grid.columns() > 0 &&
         8 * static_cast<std::uint64_t>(grid.gridrows) * static_cast<std::uint64_t>(grid.columns()) +
                 kRoomBeyondHeights <=
             StoredZip::kMaxBytes;
}

void writeX3p(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  std::vector<char> row(8 * static_cast<size_t>(cols));
  // Each row is reported in both passes. Progress (k + 1) / (2 rows) reaches 0.5 after the first
  // pass and 1 after the second, so with 4 rows the first pass reports 0.125 to 0.5. In the second
  // pass, beforeRow gets indices rows to 2 rows - 1.
  const auto step = [&](int k) {
    hooks.reportProgress(static_cast<double>(k + 1) / (2.0 * rows));
    hooks.beforeRow(k);
  };

  // First pass: the checksums of data.bin.
  GridRows rowsOf(grid);
  Md5 dataMd5;
  std::uint32_t crc = 0;
  for (int i = 0; i < rows; ++i) {
    step(i);
    makeRow(rowsOf.row(i), cols, row);
    dataMd5.add(row.data(), row.size());
    crc = StoredZip::crc32(crc, {row.data(), row.size()});
  }

  const std::string xml = description(grid, Md5::hex(dataMd5.finish()));
  StoredZip zip(out);
  zip.add("main.xml", xml);
  // This size fits 32 bits for any grid x3pFits accepts.
  zip.begin("bindata/data.bin", static_cast<std::uint32_t>(row.size() * static_cast<size_t>(rows)),
            crc);
  for (int i = 0; i < rows && !out.failed(); ++i) {
    step(rows + i);
    // Rebuilt exactly as in the first pass, so the bytes match the CRC and MD5 already written.
    makeRow(rowsOf.row(i), cols, row);
    out.putAll({row.data(), row.size()});
  }
  // md5checksum.hex holds the MD5 of main.xml, not of data.bin.
  Md5 xmlMd5;
  xmlMd5.add(xml.data(), xml.size());
  zip.add("md5checksum.hex", Md5::hex(xmlMd5.finish()) + " *main.xml\n");
  zip.finish();
}

}  // namespace qv

#include "data/GridExport.h"

#include <new>

#include "data/AsciiTableExport.h"
#include "data/BinaryStlExport.h"
#include "data/BitmapExport.h"
#include "data/DxfExport.h"
#include "data/GeoTiffExport.h"
#include "data/ExportWriter.h"
#include "data/ObjExport.h"
#include "data/PlyExport.h"
#include "data/PngHeightMapExport.h"
#include "data/RawExport.h"
#include "data/StlExport.h"
#include "data/X3pExport.h"
#include "text/Lowercase.h"

namespace qv {

namespace {

// Why the grid cannot be written in the format, or nothing when it can.
std::optional<std::string> unfit(const HeightGrid& grid, ExportFormat format) {
  switch (format) {
    case ExportFormat::Bitmap:
      if (!bitmapFits(grid)) return "the grid is too large for a bitmap";
      break;
    case ExportFormat::BinaryStl:
      if (!binaryStlFits(grid)) return "the grid is too large for a binary STL";
      break;
    case ExportFormat::Ply:
      if (!plyFits(grid)) return "the grid is too large for a PLY file";
      break;
    case ExportFormat::PngHeightMap:
      if (!pngHeightMapFits(grid)) return "the grid has no points for a PNG";
      break;
    case ExportFormat::GeoTiff:
      if (!geoTiffFits(grid)) return "the grid has no points or is too large for a GeoTIFF";
      break;
    case ExportFormat::X3p:
      if (!x3pFits(grid)) return "the grid has no points or is too large for an X3P file";
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Whether the format reads the grid's heights once, row by row through
// writeRowChunks, and nothing else of them (no range, no count of cells).
bool readsRowsInOrder(ExportFormat format) {
  switch (format) {
    case ExportFormat::Raw:
    case ExportFormat::Dxf:
    case ExportFormat::Stl:
    case ExportFormat::AsciiTable:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<ExportFormat> exportFormatFor(std::string_view fileName) {
  if (fileName.size() >= 5 &&
      lowercase(std::string(fileName.substr(fileName.size() - 5))) == ".stlb")
    return ExportFormat::BinaryStl;
  if (fileName.size() < 4) return std::nullopt;
  const std::string ending = lowercase(std::string(fileName.substr(fileName.size() - 4)));
  if (ending == ".raw") return ExportFormat::Raw;
  if (ending == ".dxf") return ExportFormat::Dxf;
  if (ending == ".bmp") return ExportFormat::Bitmap;
  if (ending == ".stl") return ExportFormat::Stl;
  if (ending == ".doc") return ExportFormat::AsciiTable;
  if (ending == ".ply") return ExportFormat::Ply;
  if (ending == ".png") return ExportFormat::PngHeightMap;
  if (ending == ".obj") return ExportFormat::Obj;
  if (ending == ".tif") return ExportFormat::GeoTiff;
  if (ending == ".x3p") return ExportFormat::X3p;
  return std::nullopt;
}

bool exportGrid(const HeightGrid& grid, ExportFormat format, const std::filesystem::path& file,
                const RowHooks& hooks, std::string& error) {
  const std::string prefix = "Could not write " + file.string() + ": ";
  constexpr char kEndedEarly[] = "the scan data ended early";
  // With rows still arriving, the formats that go through the grid once,
  // row by row, write each row as it comes; the others need it whole.
  if (hooks.arrival && !readsRowsInOrder(format) && !hooks.arrival->waitForRows(grid.gridrows)) {
    error = prefix + kEndedEarly;
    return false;
  }
  // A grid whose counts do not describe its heights (a scan that has resized
  // the grid but not yet set its rows) would be read out of bounds.
  const int cols = grid.columns();
  if (grid.gridrows < 0 || cols < 0 ||
      grid.z.size() != static_cast<size_t>(cols) * static_cast<size_t>(grid.gridrows)) {
    error = prefix + "the scan data is incomplete";
    return false;
  }
  if (const auto why = unfit(grid, format)) {
    error = prefix + *why;
    return false;
  }
  ExportWriter out(file);
  if (!out.open()) {
    error = out.error();
    return false;
  }
  hooks.reportOpened();
  // The PNG holds the whole picture twice over while it deflates it: a grid
  // too large for the memory left ends the export, not the program.
  try {
    switch (format) {
      case ExportFormat::Raw:
        writeRaw(grid, out, hooks);
        break;
      case ExportFormat::Dxf:
        writeDxf(grid, out, hooks);
        break;
      case ExportFormat::Bitmap:
        writeBitmap(grid, out, hooks);
        break;
      case ExportFormat::Stl:
        writeStl(grid, out, hooks);
        break;
      case ExportFormat::AsciiTable:
        writeAsciiTable(grid, out, hooks);
        break;
      case ExportFormat::BinaryStl:
        writeBinaryStl(grid, out, hooks);
        break;
      case ExportFormat::Ply:
        writePly(grid, out, hooks);
        break;
      case ExportFormat::PngHeightMap:
        writePngHeightMap(grid, out, hooks);
        break;
      case ExportFormat::Obj:
        writeObj(grid, out, hooks);
        break;
      case ExportFormat::GeoTiff:
        if (const auto problem = writeGeoTiff(grid, out, hooks)) {
          error = prefix + *problem;
          return false;
        }
        break;
      case ExportFormat::X3p:
        writeX3p(grid, out, hooks);
        break;
    }
  } catch (const std::bad_alloc&) {
    error = prefix + "not enough memory";
    return false;
  } catch (const RowsMissing&) {
    error = prefix + kEndedEarly;
    return false;
  }
  if (!out.finish()) {
    error = out.error();
    return false;
  }
  return true;
}

}  // namespace qv

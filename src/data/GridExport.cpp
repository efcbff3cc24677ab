#include "data/GridExport.h"

#include "data/AsciiTableExport.h"
#include "data/BitmapExport.h"
#include "data/DxfExport.h"
#include "data/ExportWriter.h"
#include "data/RawExport.h"
#include "data/StlExport.h"
#include "text/Lowercase.h"

namespace qv {

std::optional<ExportFormat> exportFormatFor(std::string_view fileName) {
  if (fileName.size() < 4) return std::nullopt;
  const std::string ending = lowercase(std::string(fileName.substr(fileName.size() - 4)));
  if (ending == ".raw") return ExportFormat::Raw;
  if (ending == ".dxf") return ExportFormat::Dxf;
  if (ending == ".bmp") return ExportFormat::Bitmap;
  if (ending == ".stl") return ExportFormat::Stl;
  if (ending == ".doc") return ExportFormat::AsciiTable;
  return std::nullopt;
}

bool exportGrid(const HeightGrid& grid, ExportFormat format, const std::filesystem::path& file,
                const RowHooks& hooks, std::string& error) {
  const std::string prefix = "Could not write " + file.string() + ": ";
  // A grid whose counts do not describe its heights (a scan that has resized
  // the grid but not yet set its rows) would be read out of bounds.
  const int cols = grid.columns();
  if (grid.gridrows < 0 || cols < 0 ||
      grid.z.size() != static_cast<size_t>(cols) * static_cast<size_t>(grid.gridrows)) {
    error = prefix + "the scan data is incomplete";
    return false;
  }
  if (format == ExportFormat::Bitmap && !bitmapFits(grid)) {
    error = prefix + "the grid is too large for a bitmap";
    return false;
  }
  ExportWriter out(file);
  if (!out.open()) {
    error = out.error();
    return false;
  }
  hooks.reportOpened();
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
  }
  if (!out.finish()) {
    error = out.error();
    return false;
  }
  return true;
}

}  // namespace qv

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

enum class ExportFormat { Raw, Dxf, Bitmap, Stl, AsciiTable, BinaryStl, Ply, PngHeightMap, Obj, GeoTiff, X3p };

// The format a file name asks for, by its last four characters in lower case
// (".raw", ".dxf", ".bmp", ".stl", ".doc", and beyond those five ".ply",
// ".png", ".obj", ".tif" and ".x3p"), or by its last five for the binary STL (".stlb", which no four
// characters can mistake for ".stl"); none for any other ending.
std::optional<ExportFormat> exportFormatFor(std::string_view fileName);
// Those endings as the messages list them, the five first as they always were.
inline constexpr char kExportEndings[] = ".raw, .dxf, .bmp, .stl or .doc (or .stlb, .ply, .png, .obj, .tif, .x3p)";
// Save As offers the five formats first; these filter entries (the form of
// FileChoice::filter) follow them.
inline constexpr char kExtraExportFilters[] =
    "Binary STL (*.stlb)|*.stlb|PLY Mesh (*.ply)|*.ply|16-bit PNG Height Map (*.png)|*.png|"
    "Wavefront OBJ Mesh (*.obj)|*.obj|GeoTIFF Height Grid (*.tif)|*.tif|"
    "X3P Surface (*.x3p)|*.x3p";

// Writes the grid to `file` in `format`, through a temporary file renamed
// over the target at the end. `hooks.opened` runs once the file is open;
// before each row `hooks.progress` gets (row + 1) / rows, and pending events
// run before rows 0, 50, 100 ... On failure nothing is left behind and
// `error` says which file and why ("Could not write <file>: <reason>").
// With `hooks.arrival` the grid may still be arriving from a read: the
// export waits for the rows it needs, and fails when they do not come.
bool exportGrid(const HeightGrid& grid, ExportFormat format, const std::filesystem::path& file,
                const RowHooks& hooks, std::string& error);

}  // namespace qv

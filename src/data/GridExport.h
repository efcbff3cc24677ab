#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

enum class ExportFormat { Raw, Dxf, Bitmap, Stl, AsciiTable };

// The format a file name asks for, by its last four characters in lower case
// (".raw", ".dxf", ".bmp", ".stl", ".doc"); none for any other ending.
std::optional<ExportFormat> exportFormatFor(std::string_view fileName);
// Those endings as the messages list them.
inline constexpr char kExportEndings[] = ".raw, .dxf, .bmp, .stl or .doc";

// Writes the grid to `file` in `format`, through a temporary file renamed
// over the target at the end. `hooks.opened` runs once the file is open;
// before each row `hooks.progress` gets (row + 1) / rows, and pending events
// run before rows 0, 50, 100 ... On failure nothing is left behind and
// `error` says which file and why ("Could not write <file>: <reason>").
bool exportGrid(const HeightGrid& grid, ExportFormat format, const std::filesystem::path& file,
                const RowHooks& hooks, std::string& error);

}  // namespace qv

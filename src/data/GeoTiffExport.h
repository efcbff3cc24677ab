#pragma once

#include <optional>
#include <string>

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// The value of every pixel without a measurement in the GeoTIFF (NaN: no
// height can be mistaken for it, and the data file cannot hold it).
float geoTiffNoData();

// GeoTIFF (".tif"): one float32 band, one pixel per grid point, heights in
// inches, the first scan line at the bottom (north up). The georeferencing
// puts the pixel centres at x = column x X Resolution, y = row x Y Resolution
// in a local plane whose unit is the inch, so that the scan's lower-left
// point lies at (0, 0); every pixel without a measurement holds
// geoTiffNoData(), which the GDAL no-data tag names. Little-endian, no
// compression, strips of about 256 KB. Returns why the file could not be
// laid out (never expected), or nothing.
std::optional<std::string> writeGeoTiff(const HeightGrid& grid, ExportWriter& out,
                                        const RowHooks& hooks);

// Whether the grid has a pixel at all and fits a TIFF of 32-bit offsets.
bool geoTiffFits(const HeightGrid& grid);

}  // namespace qv

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "data/HeightGrid.h"
#include "data/RowHooks.h"
#include "platform/Operator.h"

namespace qv {

// The message of every failed read; its wording is the one users know.
inline constexpr char kReadProblemMessage[] = "The was a problem reading the file.";

// Reads a scan data file into the grid, the way Open Scan does: the six header
// values into the geometry (`gridskip` 0), then rows x cols heights, row 0
// first. Values are separated by line ends or commas; values after the last
// expected one are ignored. `hooks.opened` runs once the header is read (the
// shell shows "Reading..."). `zmin`/`zmax` cover the values of 8000 or below
// (5000 and -5000 when there is none). `hooks.progress` gets (row + 1) / rows
// after each row.
//
// On any failure (no such file, a value that is not a number, a file cut
// short, a header announcing no rows or columns or a grid that cannot be held)
// the operator sees kReadProblemMessage with the exclamation icon and the
// result is false. The geometry then holds what was read of the header and
// the grid what was read of the heights; a grid that was never made is left
// empty with 0 rows and samples, so that its counts always match its size.
// A stream without a known size (a pipe) has its grid made only once the
// heights have arrived, so that its header alone never claims the memory.
bool readScanFile(const std::filesystem::path& file, HeightGrid& grid, Operator& op,
                  const RowHooks& hooks = {});

// What a lenient read found: whether the grid was read, and how many of the
// rows its header announces the file holds complete.
struct ScanFileRows {
  bool read = false;
  int held = 0;
  int announced = 0;
  // Bytes of the file up to the end of the last complete row's last value:
  // what a resumed scan keeps (a line end may follow that is not counted).
  std::uint64_t heldBytes = 0;
  bool cutShort() const { return read && held < announced; }
  // "The file holds 7 of 30 rows", the start of what the user is told.
  std::string heldText() const;
};

// Reads as readScanFile does, except that a file whose heights stop early
// (an interrupted scan, a full disk, a killed program) is read too: its
// complete rows are kept (a row whose last value the file ends in, with no
// line end or blank after it, is not complete: that value may be cut short)
// and the grid holds those rows alone (`gridrows` is `held`; `announced` is
// the header's count), with `zmin`/`zmax` covering them. What a read costs
// thus follows what the file holds, whatever its header announces: the grid
// is made for no more rows than the rest of the file can hold. A file that
// is bad otherwise (a value that is not a number, a bad header, no complete
// row) gives kReadProblemMessage and `read` false, as there. A grid too
// large to be made on its header alone is made once the file can hold one
// complete row.
ScanFileRows readCompleteRows(const std::filesystem::path& file, HeightGrid& grid, Operator& op,
                              const RowHooks& hooks = {});

// Makes the grid of a file cut short, as readCompleteRows left it, as tall
// as its header announces, every height of the missing rows kNotMeasured:
// what is shown and exported of a cut scan. Those rows must fit in half the
// memory; otherwise the operator sees kReadProblemMessage, the grid stays as
// it was and the result is false. Nothing to do for a complete file.
bool addMissingRows(HeightGrid& grid, const ScanFileRows& rows, Operator& op);

// readCompleteRows, then addMissingRows (`read` false when that fails).
ScanFileRows readScanFileLeniently(const std::filesystem::path& file, HeightGrid& grid,
                                   Operator& op, const RowHooks& hooks = {});

}  // namespace qv

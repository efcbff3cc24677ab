#pragma once

#include <filesystem>

namespace qv {

class RasterScan;
class ScanResume;
class Session;
struct ScanArea;

// A scan that can be resumed keeps recovery.dat (its zero, which Zero ALL
// writes after homing) and a resume record beside its data file. Both
// programs make and resume such scans through these.

// Whether recovery.dat and the resume record beside `out` can be written;
// the operator is told why not (a scan that could not be resumed is not
// made).
bool canKeepResumable(Session& session, const std::filesystem::path& out);

// Scans `out` keeping its resume record after each row: a new scan from
// where the machine stands, zeroed after homing, or with `resume` (checked,
// the machine at its corner) the rest of the interrupted scan.
void scanResumable(Session& session, RasterScan& scan, const std::filesystem::path& out,
                   const ScanArea& area, const ScanResume* resume);

}  // namespace qv

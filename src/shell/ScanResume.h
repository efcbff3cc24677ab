#pragma once

#include <array>
#include <filesystem>

#include "data/ResumeRecord.h"
#include "scan/ScanResumePoint.h"
#include "servo/AxisTable.h"

namespace qv {

class Session;
struct ScanFileRows;

// Continuing an interrupted command-line scan from the first row its data
// file lacks. What can be checked on the disk alone is checked first, so that
// a scan that cannot be resumed is refused before anything moves: the file
// (there, readable, not complete), its header against scan.cfg,
// recovery.dat, and the resume record beside the file against both. Then the scan's zero is found
// again from the home switches (ScanZero::restore). Each refusal tells the operator why in one
// sentence.
class ScanResume {
 public:
  explicit ScanResume(Session& session);

  // True when `file` can be resumed with the present scan.cfg and
  // recovery.dat; point() then tells where.
  bool check(const std::filesystem::path& file);
  // Homes, restores the zero recovery.dat holds, moves to the corner and
  // takes the Z reference there. Only after check() passed.
  bool findCorner();

  const ScanResumePoint& point() const { return point_; }
  // The file's resume record, as check() found it.
  const ResumeRecord& record() const { return record_; }

 private:
  // The header against the settings; false (told) at the first difference.
  bool headerMatches(const std::filesystem::path& file);
  // The resume record beside the file against recovery.dat's zero and the
  // file itself; false (told) when it is missing or does not match.
  bool recordMatches(const std::filesystem::path& file, const ScanFileRows& rows,
                     const std::array<float, kAxisCount>& offsets);

  Session& s_;
  ScanResumePoint point_;
  std::array<float, kAxisCount> offsets_{};
  ResumeRecord record_;
};

}  // namespace qv

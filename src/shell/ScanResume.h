#pragma once

#include <array>
#include <filesystem>

#include "scan/ScanResumePoint.h"
#include "servo/AxisTable.h"

namespace qv {

class Session;

// Continuing an interrupted command-line scan from the first row its data
// file lacks. What can be checked on the disk alone is checked first, so that
// a scan that cannot be resumed is refused before anything moves: the file
// (there, readable, not complete), its header against scan.cfg, and
// recovery.dat. Then the scan's zero is found again from the home switches
// (ScanZero::restore). Each refusal tells the operator why in one sentence.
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

 private:
  // The header against the settings; false (told) at the first difference.
  bool headerMatches(const std::filesystem::path& file);

  Session& s_;
  ScanResumePoint point_;
  std::array<float, kAxisCount> offsets_{};
};

}  // namespace qv

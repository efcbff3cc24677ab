#include "shell/ScanResume.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/ScanFileReader.h"
#include "platform/Operator.h"
#include "platform/SilentOperator.h"
#include "shell/ScanZero.h"
#include "shell/Session.h"
#include "text/NumberText.h"

namespace qv {

namespace {

struct KeptRows {
  int rows = 0;
  std::uint64_t bytes = 0;  // up to and with the line end of the last kept row
};

// The complete rows at the start of a data file (at most `atMost` of them)
// as the file holds them: a row counts only when each of its values ended
// with its line end, since a value cut short still reads as a number. Values
// are one to a line as the scan writes them; a file with values side by side
// (commas) keeps nothing, as its rows cannot be told apart by their lines.
KeptRows keptRows(const std::filesystem::path& file, int cols, int atMost) {
  constexpr int kHeaderValues = 6;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(1 << 16);
  KeptRows kept;
  std::uint64_t at = 0;
  std::int64_t values = 0;
  bool valueOnLine = false;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize n = in.gcount();
    for (std::streamsize k = 0; k < n; ++k, ++at) {
      const char c = block[static_cast<size_t>(k)];
      if (c == ',') return {};
      if (c != '\n') {
        valueOnLine = valueOnLine || !(c == ' ' || c == '\t' || c == '\r');
        continue;
      }
      if (!valueOnLine) continue;
      valueOnLine = false;
      ++values;
      const std::int64_t heights = values - kHeaderValues;
      if (heights <= 0 || heights % cols != 0) continue;
      kept = {static_cast<int>(heights / cols), at + 1};
      if (kept.rows == atMost) return kept;
    }
  }
  return kept;
}

}  // namespace

ScanResume::ScanResume(Session& session) : s_(session) {}

bool ScanResume::check(const std::filesystem::path& file) {
  Operator& op = s_.op;
  const std::string name = file.string();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    op.tell(name + " does not exist, so there is no scan to resume.");
    return false;
  }
  const std::string unreadable =
      name +
      " cannot be read as a scan data file with at least one complete row, so there is no "
      "scan to resume.";
  // Only a file on the disk can be continued in place (not a pipe or a device).
  if (!std::filesystem::is_regular_file(file, ec)) {
    op.tell(unreadable);
    return false;
  }
  // The reader's own message gives way to a sentence about the resume.
  SilentOperator quiet;
  point_.kept = HeightGrid{};
  const ScanFileRows rows = readScanFileLeniently(file, point_.kept, quiet);
  if (!rows.read) {
    op.tell(unreadable);
    return false;
  }
  if (!rows.cutShort()) {
    op.tell(name + " is already complete (" + std::to_string(rows.held) + " of " +
            std::to_string(rows.announced) + " rows), so there is nothing to resume.");
    return false;
  }
  if (!headerMatches(file)) return false;
  const KeptRows kept = keptRows(file, point_.kept.columns(), rows.held);
  if (kept.rows == 0) {
    op.tell(unreadable);
    return false;
  }
  point_.firstRow = kept.rows;
  point_.keptBytes = kept.bytes;

  const std::filesystem::path recovery = s_.servo.homing.recoveryFile();
  if (!std::filesystem::exists(recovery, ec)) {
    op.tell("There is no " + recovery.string() +
            ", so the scan's corner cannot be found again (a scan made with --home writes it).");
    return false;
  }
  const auto offsets = s_.servo.homing.readrecovery();
  if (!offsets) {
    op.tell(recovery.string() + " is shorter than its " + std::to_string(Homing::kRecoveryBytes) +
            " bytes, so the scan's corner cannot be found again.");
    return false;
  }
  offsets_ = *offsets;
  return true;
}

bool ScanResume::headerMatches(const std::filesystem::path& file) {
  const ScanSettings& s = s_.settings;
  const ScanArea area = scanAreaOf(s);
  // Settings the scan would refuse are refused here, before anything moves.
  if (auto why = refuseScan(area, s)) {
    s_.op.tell(*why);
    return false;
  }
  const HeightGrid& g = point_.kept;
  const std::string tail = "; a scan is resumed only with the settings it was made with.";
  // The file holds four decimals: the settings are compared as it writes them.
  const struct {
    const char* key;
    double file, settings;
  } sizes[] = {{"Y Size", g.gridysize, area.ySize},
               {"X Size", g.gridxsize, area.xSize},
               {"Y Resolution", g.gridyres, area.yResolution},
               {"X Resolution", g.gridxres, area.xResolution}};
  for (const auto& v : sizes) {
    const std::string inFile = formatNumber(v.file, patterns::kFixed4);
    const std::string inSettings = formatNumber(v.settings, patterns::kFixed4);
    if (inFile != inSettings) {
      s_.op.tell(file.string() + " has " + v.key + " " + inFile + " where scan.cfg has " +
                 inSettings + tail);
      return false;
    }
  }
  const ScanPlan plan = planScan(area, s);
  // A speed too slow for any scan is refused by the scan itself.
  if (plan.tooSlow) return true;
  const struct {
    const char* what;
    int file, settings;
  } counts[] = {{"rows", g.gridrows, plan.rows}, {"columns", g.columns(), plan.cols}};
  for (const auto& c : counts)
    if (c.file != c.settings) {
      s_.op.tell(file.string() + " has " + std::to_string(c.file) + " " + c.what +
                 " where scan.cfg gives " + std::to_string(c.settings) + tail);
      return false;
    }
  return true;
}

bool ScanResume::findCorner() {
  return ScanZero(s_).restore(offsets_);
}

}  // namespace qv

/*
 * Decides whether an interrupted scan file can be continued, checking in order: the file, its
 * header against scan.cfg, recovery.dat, and the resume record against both. check() fills point_,
 * offsets_ and record_ only as its steps pass, and findCorner() relies on offsets_, so it must
 * follow a successful check(). Every refusal tells the operator one sentence and returns false,
 * before anything moves.
 */
#include "shell/ScanResume.h"

#include <optional>
#include <string>

#include "data/ResumeRecord.h"
#include "data/ScanFileReader.h"
#include "platform/Operator.h"
#include "platform/SilentOperator.h"
#include "shell/ScanZero.h"
#include "shell/Session.h"
#include "text/NumberText.h"

namespace qv {

ScanResume::ScanResume(Session& session) : s_(session) {}

// Fails at the first missing or mismatched piece; point_ may be partly filled after a refusal.
bool ScanResume::check(const std::filesystem::path& file) {
  Operator& op = s_.op;
  const std::string name = file.string();
  std::error_code ec;
  // A filesystem error while checking counts as missing, through the error code instead of an
  // exception.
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
  // Emptied so that rows from an earlier check() never mix with this file's rows.
  point_.kept = HeightGrid{};
  // The complete rows go into point_.kept; the quiet operator keeps the reader's own messages from
  // reaching the operator.
  const ScanFileRows rows = readCompleteRows(file, point_.kept, quiet);
  if (!rows.read) {
    op.tell(unreadable);
    return false;
  }
  // A file holding all its announced rows has nothing left to scan.
  if (!rows.cutShort()) {
    op.tell(name + " is already complete (" + std::to_string(rows.held) + " of " +
            std::to_string(rows.announced) + " rows), so there is nothing to resume.");
    return false;
  }
  // Set before headerMatches, which compares point_.rows against the rows planned from scan.cfg.
  point_.rows = rows.announced;
  if (!headerMatches(file)) return false;
  // The scan resumes at the first row the file lacks: with 12 of 40 rows held, at row 12, counting
  // from 0.
  point_.firstRow = rows.held;
  point_.keptBytes = rows.heldBytes;

  const std::filesystem::path recovery = s_.servo.homing.recoveryFile();
  if (!std::filesystem::exists(recovery, ec)) {
    op.tell("There is no " + recovery.string() +
            ", so the scan's corner cannot be found again (a scan made with --home writes it).");
    return false;
  }
  // Nothing comes back when the file is shorter than kRecoveryBytes, as the message says.
  const auto offsets = s_.servo.homing.readrecovery();
  if (!offsets) {
    op.tell(recovery.string() + " is shorter than its " + std::to_string(Homing::kRecoveryBytes) +
            " bytes, so the scan's corner cannot be found again.");
    return false;
  }
  if (!recordMatches(file, rows, *offsets)) return false;
  // Kept only once every check has passed; findCorner() uses these offsets.
  offsets_ = *offsets;
  return true;
}

// Compares the resume record beside the file with recovery.dat's zero and with the file itself; on
// a match record_ holds it for scanResumable.
bool ScanResume::recordMatches(const std::filesystem::path& file, const ScanFileRows& rows,
                               const std::array<float, kAxisCount>& offsets) {
  Operator& op = s_.op;
  const std::string name = file.string();
  const std::filesystem::path recordFile = resumeRecordFile(file);
  std::error_code ec;
  if (!std::filesystem::exists(recordFile, ec)) {
    op.tell(name + " has no " + recordFile.filename().string() +
            " beside it, so it cannot be resumed (only a scan made with --home keeps one).");
    return false;
  }
  const auto r = readResumeRecord(recordFile);
  if (!r) {
    op.tell(recordFile.string() + " cannot be read as a resume record, so " + name +
            " cannot be resumed.");
    return false;
  }
  // A different zero means the machine was homed and zeroed again since the scan began, so the
  // recorded corner cannot be reached.
  if (!sameZero(r->zero, offsets)) {
    op.tell(recordFile.string() + " holds another zero than " +
            s_.servo.homing.recoveryFile().string() +
            " (the machine was homed for another scan since), so the scan's corner cannot be "
            "found again.");
    return false;
  }
  const HeightGrid& g = point_.kept;
  // A copy of the record whose header is rebuilt from the grid actually read; if both header texts
  // agree, the file's sizes and counts are those the record was kept for.
  ResumeRecord inFile = *r;
  inFile.header = {g.gridysize, g.gridxsize, g.gridyres, g.gridxres, point_.rows, g.columns()};
  // The rows are those the reader counts; the record vouches for the bytes
  // up to the last row it saw kept (a row kept after it is kept too).
  if (inFile.headerText() != r->headerText() || rows.held < r->rows ||
      !bytesMatch(file, r->bytes, r->check)) {
    op.tell(name + " is not the file " + recordFile.filename().string() +
            " was kept for (it has changed since), so it cannot be resumed.");
    return false;
  }
  // Kept so a resumed scan carries on with this record's contents.
  record_ = *r;
  return true;
}

// Compares the file's header with the present scan.cfg so that the remaining rows are scanned on
// the same grid.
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
  // Formatting both sides with four decimals ignores differences the file could not have kept:
  // 10.0000 in the file and 10.00004 in the settings both read "10.0000".
  for (const auto& v : sizes) {
    const std::string inFile = formatNumber(v.file, patterns::kFixed4);
    const std::string inSettings = formatNumber(v.settings, patterns::kFixed4);
    if (inFile != inSettings) {
      s_.op.tell(file.string() + " has " + v.key + " " + inFile + " where scan.cfg has " +
                 inSettings + tail);
      return false;
    }
  }
  // The plan gives the rows and columns the settings would produce, to compare with the file's.
  const ScanPlan plan = planScan(area, s);
  // A speed too slow for any scan is refused by the scan itself.
  if (plan.tooSlow) return true;
  const struct {
    const char* what;
    int file, settings;
  } counts[] = {{"rows", point_.rows, plan.rows}, {"columns", g.columns(), plan.cols}};
  // Rows are compared first, then columns; the first difference is told.
  for (const auto& c : counts)
    if (c.file != c.settings) {
      s_.op.tell(file.string() + " has " + std::to_string(c.file) + " " + c.what +
                 " where scan.cfg gives " + std::to_string(c.settings) + tail);
      return false;
    }
  return true;
}

// Uses the offsets check() stored; with no prior check they are all zero.
bool ScanResume::findCorner() {
  return ScanZero(s_).restore(offsets_);
}

}  // namespace qv

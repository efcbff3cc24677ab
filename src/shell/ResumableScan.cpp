/*
 * Checks, before a resumable scan starts, that its two recovery files can be written, then runs
 * the scan while it keeps a resume record. The record's zero is always taken from homing's
 * recovery offsets, so the record and recovery.dat describe the same corner. Call canKeepResumable
 * before anything moves, then scanResumable once the machine has been homed and zeroed (or sent
 * back to the corner).
 */
#include "shell/ResumableScan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "data/ResumeRecord.h"
#include "platform/Operator.h"
#include "scan/RasterScan.h"
#include "shell/ScanResume.h"
#include "shell/Session.h"

namespace qv {

bool canKeepResumable(Session& session, const std::filesystem::path& out) {
  const Homing& homing = session.servo.homing;
  if (const auto why = homing.recoveryUnwritable()) {
    session.op.tell("Could not write the crash recovery file " + homing.recoveryFile().string() +
                    " (" + *why + "), so the scan could not be resumed; no scan was made.");
    return false;
  }
  const std::filesystem::path record = resumeRecordFile(out);
  std::filesystem::path folder = record.parent_path();
  // A record beside a bare file name has no parent path; the current directory is checked instead.
  if (folder.empty()) folder = ".";
  // Creating a file needs write and search permission on its folder; AT_EACCESS checks them with
  // the process's effective ids, and errno explains a refusal.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    session.op.tell("Could not write " + record.string() + " (" + std::strerror(errno) +
                    "), so the scan could not be resumed; no scan was made.");
    return false;
  }
  return true;
}

void scanResumable(Session& session, RasterScan& scan, const std::filesystem::path& out,
                   const ScanArea& area, const ScanResume* resume) {
  // A new scan starts from an empty record; a resumed one keeps the record check() read, including
  // its rows and bytes.
  ResumeRecord record = resume ? resume->record() : ResumeRecord{};
  // Always overwritten with homing's present offsets, so the record holds the zero that
  // recovery.dat holds.
  record.zero = session.servo.homing.recoveryOffsets();
  scan.keepResumable(record);
  if (resume)
    scan.resumescan(out, area, resume->point());
  else
    scan.runscan(out, area);
}

}  // namespace qv

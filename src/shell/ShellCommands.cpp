/*
 * Carries out the desktop program's File, Setup and Jog commands on the Session: new, re-, resumed
 * and opened scans, export, calibration and closing. fileentries() decides which entries may run,
 * and each command checks it again, because a command can be called while its entry is disabled.
 * Every scan of a data file holds its file lock until the scan ends. Opening a file sets filebusy_
 * through BusyFlag, which disables the file entries while it is read or saved.
 */
#include "shell/ShellCommands.h"

#include "data/GridExport.h"
#include "data/GridSummary.h"
#include "data/ScanFileReader.h"
#include "platform/FileLock.h"
#include "platform/Operator.h"
#include "platform/StatusStrip.h"
#include "preview/PreviewCanvas.h"
#include "scan/RasterScan.h"
#include "shell/ResumableScan.h"
#include "shell/ScanResume.h"
#include "shell/ScanZero.h"
#include "shell/Session.h"
#include "shell/ShellWindows.h"
#include "text/Lowercase.h"

namespace qv {

namespace {

constexpr char kAbortQuestion[] = "Are you sure you want to abort the scan?";

// Clears a flag when the command that set it ends, however it ends.
class BusyFlag {
 public:
  explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

ShellCommands::ShellCommands(Session& session, ShellWindows& windows, StatusStrip& status,
                             PreviewCanvas& canvas)
    : s_(session), windows_(windows), status_(status), canvas_(canvas) {}

ShellCommands::FileMenu ShellCommands::fileentries() const {
  // No file command may start during a scan or while a file is being read or saved.
  const bool free = !s_.flags.scanning && !filebusy_;
  const bool named = !s_.dataFileName.empty();
  // The entries that need a current data file also require its name to be set.
  return {free, free && named, free, free && named, free};
}

ShellCommands::FileMenu ShellCommands::filemenu() {
  // While a scan runs, opening the File menu asks whether to abort; otherwise redrawing stops
  // while the menu is open.
  if (s_.flags.scanning)
    abortquestion();
  else
    s_.flags.stopredraw = true;
  return fileentries();
}

bool ShellCommands::zoomenabled() const { return s_.flags.havedata || s_.flags.scanning; }

void ShellCommands::abortquestion() {
  // Yes only sets abortscan; the scan itself is not stopped here.
  if (s_.op.message({kAbortQuestion, Buttons::YesNo, Icon::Question, 1, {}}) == Answer::Yes)
    s_.flags.abortscan = true;
}

// Checks in order: the card is in use, the card opened, and, for a scan only, the drives are
// enabled; the first failure is told in a box.
bool ShellCommands::machineusable(bool forScan) {
  if (s_.control.controllerAddress != 0) {
    s_.op.message({"The servo card is not in use (\"Controller Address\" in scan.cfg is not 0), "
                   "so the machine cannot be jogged or scanned with.",
                   Buttons::Ok, Icon::Exclamation, 0, {}});
    return false;
  }
  if (!s_.cardOpen()) {
    s_.op.message({"The servo card could not be opened (see the message at start-up), so the "
                   "machine cannot be jogged or scanned with.  Check the card, then restart "
                   "Quorvane.",
                   Buttons::Ok, Icon::Exclamation, 0, {}});
    return false;
  }
  // The jog dialog is where drives left off are enabled again.
  if (forScan && !s_.servo.state.drivesenabled) {
    s_.op.message({kDrivesOff, Buttons::Ok, Icon::Exclamation, 0, {}});
    return false;
  }
  return true;
}

std::string ShellCommands::initialfolder() {
  // The first dialog opens in the application folder; later ones open wherever initdir_ says.
  if (initdir_.empty()) initdir_ = s_.appFolder.string();
  return initdir_;
}

void ShellCommands::newscan() {
  if (!fileentries().newscan) return;
  if (!machineusable(true)) return;
  s_.flags.stopredraw = true;
  // Restored when the new scan is cancelled or refused, so the previous file stays current.
  const std::string remembered = s_.dataFileName;
  const std::optional<std::string> chosen = s_.op.chooseSaveFile(
      {"New Scan", kDataFilter, initialfolder(), s_.dataFileName, true});
  if (!chosen) return;
  // Cleared only once a choice was made; an empty choice returns after clearing it.
  s_.newscan.newscancancel = false;
  if (chosen->empty()) return;
  // One writer per data file: refused before the jog dialog, held until the
  // scan has ended.
  const std::unique_ptr<FileLock> lock = lockdatafile(*chosen);
  if (!lock) return;
  s_.dataFileName = *chosen;

  s_.newscan.jogpower = -1;
  s_.newscan.newscanjog = true;
  // A jog dialog closed by a servo fault's Cancel is no place to go on from.
  const bool closedByOperator = windows_.showjog();
  if (!closedByOperator) s_.newscan.newscancancel = true;
  if (!s_.newscan.newscancancel) windows_.showsettings();
  bool resumable = false;
  if (!s_.newscan.newscancancel && s_.control.resumableNewScan) {
    // Yes makes the scan resumable, No scans without a resume record, and Cancel cancels the new
    // scan.
    const Answer a = s_.op.message({kResumableQuestion, Buttons::YesNoCancel, Icon::Question, 0, {}});
    if (a == Answer::Cancel) s_.newscan.newscancancel = true;
    resumable = a == Answer::Yes;
  }
  if (s_.newscan.newscancancel) {
    s_.dataFileName = remembered;
  } else if (!resumable) {
    // The data file is already locked, so the scan runs through rescanlocked and not rescan, which
    // would try to take the lock again.
    rescanlocked();
  } else if (canKeepResumable(s_, s_.dataFileName) && ScanZero(s_).homeAndZeroHere()) {
    scanfile(true, nullptr);
  } else {
    // Told why; no scan was made.
    s_.dataFileName = remembered;
  }
  // Reached on every path that set newscanjog, so it never stays set.
  s_.newscan.newscanjog = false;
}

void ShellCommands::rescan() {
  if (!fileentries().rescan) return;
  // The lock is held until the scan returns; when another writer holds it, the operator has
  // already been told.
  const std::unique_ptr<FileLock> lock = lockdatafile(s_.dataFileName);
  if (lock) rescanlocked();
}

std::unique_ptr<FileLock> ShellCommands::lockdatafile(const std::string& file) {
  std::unique_ptr<FileLock> lock = FileLock::take(file);
  if (!lock) s_.op.message({FileLock::heldText(file), Buttons::Ok, Icon::Exclamation, 0, {}});
  return lock;
}

void ShellCommands::rescanlocked() {
  // Checked again because newscan reaches here directly.
  if (!fileentries().rescan) return;
  if (!machineusable(true)) return;
  scanfile(false, nullptr);
}

void ShellCommands::scanfile(bool keepResumable, const ScanResume* resume) {
  // Before the scan starts, redrawing stops, the preview window is shown and its canvas cleared.
  s_.flags.stopredraw = true;
  windows_.showpreview();
  canvas_.clear();
  RasterScan scan(s_.scanContext(status_, canvas_));
  const ScanArea area = scanAreaOf(s_.settings);
  // A resumable scan keeps its record after each row and, with `resume`, continues the interrupted
  // file; otherwise a plain scan runs.
  if (keepResumable)
    scanResumable(s_, scan, s_.dataFileName, area, resume);
  else
    scan.runscan(s_.dataFileName, area);
}

// The count of remaining rows is rows minus held: a file holding 12 of 40 rows leaves 28 to scan.
std::string ShellCommands::resumeplan(const std::string& file, int held, int rows) {
  return file + " holds " + std::to_string(held) + " of its " + std::to_string(rows) +
         " rows.  To scan on, the machine is homed, goes to the scan's recorded corner (the zero "
         "recovery.dat holds), takes the Z reference there again and scans the remaining " +
         std::to_string(rows - held) + " rows into the file.";
}

void ShellCommands::resumescan() {
  if (!fileentries().resume) return;
  if (!machineusable(true)) return;
  s_.flags.stopredraw = true;
  const std::optional<std::string> chosen =
      s_.op.chooseOpenFile({"Resume Scan", kDataFilter, initialfolder(), {}, false});
  if (!chosen || chosen->empty()) return;
  const std::unique_ptr<FileLock> lock = lockdatafile(*chosen);
  if (!lock) return;
  // Refused, with the reason told, before anything moves.
  ScanResume resume(s_);
  // Every refusal from check() comes before the question and before anything moves.
  if (!resume.check(*chosen)) return;
  const std::string plan =
      resumeplan(*chosen, resume.point().firstRow, resume.point().rows);
  if (s_.op.message({plan, Buttons::OkCancel, Icon::Question, 0, {}}) != Answer::Ok) return;
  // The write checks come before findCorner, which homes and moves the machine.
  if (!canKeepResumable(s_, *chosen) || !resume.findCorner()) return;
  // The resumed file becomes current only once the machine stands at its corner.
  s_.dataFileName = *chosen;
  scanfile(true, &resume);
}

void ShellCommands::openscan() {
  if (!fileentries().open) return;
  s_.flags.stopredraw = true;
  const std::optional<std::string> chosen =
      s_.op.chooseOpenFile({"Open Scan", kDataFilter, initialfolder(), {}, false});
  if (!chosen) return;
  // An empty choice only clears the status line.
  if (chosen->empty()) {
    status_.showstatus("");
    return;
  }
  BusyFlag busy(filebusy_);
  s_.dataFileName = *chosen;
  // Cleared first, so that a failed or declined read leaves no data marked as shown.
  s_.flags.havedata = false;
  RowHooks hooks;
  hooks.opened = [this] { status_.showstatus("Reading..."); };
  hooks.progress = [this](double f) { status_.showprogress(static_cast<float>(f)); };
  hooks.events = &s_.events;
  // A cut file's missing rows are made only once the operator asks for them.
  const ScanFileRows rows = readCompleteRows(*chosen, s_.grid, s_.op, hooks);
  // The grid is kept when the file is complete, or when it was cut short and the operator agreed
  // and the missing rows were added.
  if (rows.read && (!rows.cutShort() || (opencut(rows) && addMissingRows(s_.grid, rows, s_.op)))) {
    // The full bar stays a moment, without letting events in.
    s_.clock.pause(0.25);
    status_.showprogress(0);
    s_.flags.scanning = false;
    s_.flags.havedata = true;
    windows_.requestrefit();
  }
  status_.showstatus("");
  if (s_.flags.havedata) status_.shownote(gridSummary(s_.grid));
}

bool ShellCommands::opencut(const ScanFileRows& rows) {
  const std::string question =
      rows.heldText() + "; open the complete rows and show the missing ones as not measured?";
  return s_.op.message({question, Buttons::YesNo, Icon::Question, 0, {}}) == Answer::Yes;
}

std::string ShellCommands::saveAsFilter() {
  return std::string(kExportFilter) + "|" + kExtraExportFilters;
}

void ShellCommands::saveas() {
  if (!fileentries().save) return;
  s_.flags.stopredraw = true;
  const std::string& name = s_.dataFileName;
  // Proposes the current name without its last four characters ("part.dat" becomes "part"); a name
  // of four characters or fewer proposes nothing.
  const std::string proposed = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  const std::optional<std::string> chosen =
      s_.op.chooseSaveFile({"Save As", saveAsFilter(), initialfolder(), proposed, true});
  if (!chosen || chosen->empty()) return;
  // The format follows from the chosen name's ending; an unknown ending writes nothing.
  const std::optional<ExportFormat> format = exportFormatFor(*chosen);
  if (!format) {
    s_.op.message({*chosen + " does not end in " + kExportEndings + ", so nothing was written.",
                   Buttons::Ok, Icon::Exclamation, 0, {}});
    return;
  }

  BusyFlag busy(filebusy_);
  RowHooks hooks;
  hooks.opened = [this] { status_.showstatus("Saving..."); };
  hooks.progress = [this](double f) { status_.showprogress(static_cast<float>(f)); };
  hooks.events = &s_.events;
  std::string error;
  if (!exportGrid(s_.grid, *format, *chosen, hooks, error)) {
    // The old file, if any, is as it was.
    s_.op.message({error, Buttons::Ok, Icon::Exclamation, 0, {}});
    status_.showstatus("");
    status_.showprogress(0);
    return;
  }
  status_.showstatus("Saved " + lowercase(*chosen));
  // For every format but Bitmap, the full bar stays half a second and is then cleared; after a
  // bitmap the bar is left as it is.
  if (*format != ExportFormat::Bitmap) {
    s_.clock.pause(0.5);
    status_.showprogress(0);
  }
}

void ShellCommands::setupmenu() {
  s_.flags.stopredraw = true;
  windows_.showsettings();
}

bool ShellCommands::maycalibrate() {
  if (s_.flags.scanning) {
    // Calibration moves the machine, so it is refused while a scan runs.
    s_.op.message({kCalibrateDuringScan, Buttons::Ok, Icon::Exclamation, 0, {}});
    return false;
  }
  return machineusable(true);
}

CalibrationResult ShellCommands::calibrate(StatusStrip& progress) {
  NoPreview canvas;
  // A NoPreview is passed in place of the window's canvas, and the progress is shown on the given
  // strip.
  return LatencyCalibration(s_.scanContext(progress, canvas))
      .run(scanAreaOf(s_.settings), LatencyCalibration::kDefaultPairs);
}

// Calibration stops through the same abortscan flag as a scan.
void ShellCommands::stopcalibration() { s_.flags.abortscan = true; }

void ShellCommands::jogmenu() {
  // During a scan the Jog menu only offers to abort the scan.
  if (s_.flags.scanning) {
    abortquestion();
    return;
  }
  // A jog needs no enabled drives, since the jog dialog is where they can be enabled again.
  if (!machineusable(false)) return;
  s_.flags.stopredraw = true;
  s_.op.busyPointer(true);
  windows_.showjog();
}

bool ShellCommands::queryclose() {
  // A close is held back during a scan; it goes ahead only when no scan is running, so a Yes still
  // leaves the window open.
  if (!s_.flags.scanning) return true;
  abortquestion();
  return false;
}

void ShellCommands::unload() {
  s_.flags.stopredraw = true;
  // Shutdown does nothing for a card that never opened.
  s_.shutdown();
}

}  // namespace qv

#pragma once

#include <memory>
#include <string>

#include "scan/LatencyCalibration.h"

namespace qv {

class FileLock;
class PreviewCanvas;
class ScanResume;
struct ScanFileRows;
class Session;
class ShellWindows;
class StatusStrip;

// The main window's commands without the window: the menus' enabling rules,
// the abort question, New Scan and Re-Scan, Open Scan, Save As, Scan
// Settings, Jog Machine and the closing of the program.
//
// Overlap: while a scan runs, or while a file is read or written, a command
// that would start a scan, read a file into the grid or export the grid is
// refused (its entry is disabled); the abort question still comes when the
// File or Jog menu opens during a scan.
class ShellCommands {
 public:
  ShellCommands(Session& session, ShellWindows& windows, StatusStrip& status,
                PreviewCanvas& canvas);

  // Which File entries can be chosen now.
  struct FileMenu {
    bool newscan = true;
    bool rescan = false;
    bool open = true;
    bool save = false;
    bool resume = true;
  };
  // The File menu opens: during a scan the abort question; otherwise
  // `stopredraw`. Gives the entries' enabling.
  FileMenu filemenu();
  // The File entries' enabling without opening the menu (no question asked).
  FileMenu fileentries() const;
  // The View menu's zoom entries: a finished scan, a file read, or a scan
  // running.
  bool zoomenabled() const;

  // New Scan; with the resumable New Scan switched on in the options it
  // offers, before scanning, to home first and keep the scan resumable.
  void newscan();
  void rescan();
  // Resume Scan: continues an interrupted resumable scan as
  // `quorvane-cli scan --resume` does, after the operator has seen how many
  // rows the file holds and what the machine will do.
  void resumescan();
  // Open Scan. A file whose rows stop early (an interrupted scan) is opened
  // only when the operator says Yes to opening its complete rows, the rest
  // not measured; No leaves things as a refused read does.
  void openscan();
  void saveas();
  void setupmenu();
  // Whether the latency calibration may run now (the operator is told why
  // not); then `calibrate` runs it where the machine stands, its progress on
  // `progress`, until `stopcalibration` (from that progress's events).
  bool maycalibrate();
  CalibrationResult calibrate(StatusStrip& progress);
  void stopcalibration();
  void jogmenu();

  // "Are you sure you want to abort the scan?"; Yes sets `abortscan`.
  void abortquestion();
  // The main window is to close: refused during a scan (after the abort
  // question).
  bool queryclose();
  // The main window closes: drives and outputs off, the card closed.
  void unload();

  // A file is being read or written (its event runs let other commands in).
  bool filebusy() const { return filebusy_; }

  // The filters of the file dialogs.
  static constexpr const char* kDataFilter = "Quorvane Data File (*.dat)|*.dat";
  // Save As: the five long-standing formats first, then the newer ones
  // (kExtraExportFilters).
  static constexpr const char* kExportFilter =
      "RAW Triangles File (*.RAW)|*.RAW|DXF File (*.DXF)|*.DXF|Bitmap File (*.BMP)|*.BMP|"
      "STL File (*.STL)|*.STL|ASCII File (*.DOC)|*.DOC";
  static std::string saveAsFilter();

  static constexpr const char* kResumableQuestion =
      "Make this scan resumable?  Yes: the machine is homed first, comes back here and is "
      "zeroed here again, so that File > Resume Scan can finish the scan after an "
      "interruption.  No: scan as usual.";
  // What Resume Scan tells before it moves the machine.
  static std::string resumeplan(const std::string& file, int held, int rows);
  static constexpr const char* kCalibrateDuringScan =
      "A scan is running: the calibration can run when it has ended.";

  // A scan refused because the drives are off.
  static constexpr const char* kDrivesOff =
      "The drives are off: the servo controller did not start, or was not re-enabled after a "
      "fault.  Open Jog Machine and enable the controller before scanning.";

 private:
  // The card is there to move the machine with; otherwise the operator is
  // told why not. `forScan` also asks that the drives are enabled.
  bool machineusable(bool forScan);
  // The one-writer lock on the data file `file`; nothing, and the operator
  // told, when another program is scanning into it.
  std::unique_ptr<FileLock> lockdatafile(const std::string& file);
  // Re-Scan's work, with the data file's lock held.
  void rescanlocked();
  // Scans the current data file from where the machine stands: as
  // described, or keeping its resume record (`resume`: the rest of an
  // interrupted scan).
  void scanfile(bool keepResumable, const ScanResume* resume);
  // Whether the operator opens a file that holds only `rows.held` rows.
  bool opencut(const ScanFileRows& rows);
  // The first folder of the file dialogs.
  std::string initialfolder();

  Session& s_;
  ShellWindows& windows_;
  StatusStrip& status_;
  PreviewCanvas& canvas_;
  std::string initdir_;
  bool filebusy_ = false;
};

}  // namespace qv

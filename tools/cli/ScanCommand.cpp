// quorvane-cli scan: one whole scan from a console. The program starts as the
// desktop program does, zeroes X, Y and Z where the machine stands (taking
// the probe's reading as the Z reference), scans the area of scan.cfg into the
// data file and writes the exports. With --home the machine is homed first,
// so that recovery.dat holds the zero; --resume finds that zero again and
// continues an interrupted scan from the first row its file lacks.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "data/GridExport.h"
#include "data/ScanFileReader.h"
#include "scan/ScanPlan.h"
#include "platform/ConsoleOperator.h"
#include "platform/EventPump.h"
#include "platform/FileLock.h"
#include "platform/StatusStrip.h"
#include "preview/PreviewCanvas.h"
#include "shell/ResumableScan.h"
#include "shell/ScanResume.h"
#include "shell/ScanZero.h"
#include "shell/Session.h"
#include "shell/StartupProgress.h"
#include "text/NumberText.h"

namespace qv::cli {

namespace {

constexpr char kUsage[] =
    "usage: quorvane-cli scan OUT.dat [--home | --resume] [--app-dir DIR] [--export FILE.ext ...]\n"
    "                         [--true-positions] [--serpentine] [--latency-ms X]\n";

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
  interrupted = 1;
}

// Ctrl-C is the console's abort question answered Yes: the scan stops after
// its current line and the machine returns to the corner.
class InterruptEvents final : public EventPump {
 public:
  void watch(AppFlags& flags) { flags_ = &flags; }
  void runPending() override {
    if (interrupted && flags_ && flags_->scanning) flags_->abortscan = true;
  }
  // Ctrl-C is only looked at after each line: fewer runs lose nothing.
  bool mayBeSkipped() const override { return true; }

 private:
  AppFlags* flags_ = nullptr;
};

// The console's operator, except that the scan information is shown and
// accepted: running the command is the confirmation.
class ScanOperator final : public Operator {
 public:
  explicit ScanOperator(ConsoleOperator& console) : console_(console) {}
  Answer message(const MessageBox& box) override {
    if (box.text.rfind("Scan Info:", 0) == 0 && box.buttons == Buttons::OkCancel) {
      MessageBox shown = box;
      shown.buttons = Buttons::Ok;
      console_.message(shown);
      return Answer::Ok;
    }
    return console_.message(box);
  }
  std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) override {
    return console_.input(prompt, title, defaultText);
  }
  std::optional<std::string> chooseOpenFile(const FileChoice& c) override {
    return console_.chooseOpenFile(c);
  }
  std::optional<std::string> chooseSaveFile(const FileChoice& c) override {
    return console_.chooseSaveFile(c);
  }
  void beep() override {}
  void busyPointer(bool) override {}

 private:
  ConsoleOperator& console_;
};

// The status strip as lines on standard error; the progress rewrites its
// line on a terminal and takes a line per new percentage otherwise.
class ConsoleStatus final : public StatusStrip {
 public:
  ~ConsoleStatus() override { endLine(); }
  void showstatus(const std::string& text) override {
    endLine();
    status_ = text;
    if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  }
  void showprogress(float fraction) override {
    const std::string percent = progressPercent(fraction);
    if (percent == shown_) return;
    shown_ = percent;
    if (percent.empty()) return;
    if (terminal_) {
      std::fprintf(stderr, "\rProgress %s", percent.c_str());
      open_ = true;
    } else {
      std::fprintf(stderr, "Progress %s\n", percent.c_str());
    }
    std::fflush(stderr);
  }
  const std::string& status() const { return status_; }

 private:
  void endLine() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
  }
  bool terminal_ = isatty(STDERR_FILENO) != 0;
  bool open_ = false;
  std::string status_;
  std::string shown_;
};

struct Arguments {
  std::string out;
  bool home = false;
  bool resume = false;
  std::vector<std::string> exports;
  std::vector<ExportFormat> formats;
  // Given on the command line: they win over control.cfg.
  bool truePositions = false;
  bool serpentine = false;
  std::optional<double> latencyMs;
};

// "--name VALUE" or "--name=VALUE" at args[k]; k moves past what was taken.
std::optional<std::string> option(const std::vector<std::string>& args, size_t& k,
                                  const std::string& name) {
  if (args[k] == name && k + 1 < args.size()) return args[++k];
  if (args[k].rfind(name + "=", 0) == 0) return args[k].substr(name.size() + 1);
  return std::nullopt;
}

std::optional<Arguments> parse(const std::vector<std::string>& args) {
  Arguments a;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& s = args[k];
    std::string file;
    if (s == "--home") {
      a.home = true;
      continue;
    } else if (s == "--resume") {
      a.resume = true;
      continue;
    } else if (s == "--true-positions") {
      a.truePositions = true;
      continue;
    } else if (s == "--serpentine") {
      a.serpentine = true;
      continue;
    } else if (const auto latency = option(args, k, "--latency-ms")) {
      const std::optional<double> ms = completeNumber(*latency);
      if (!ms || !latencyInRange(*ms)) {
        std::fprintf(stderr, "quorvane-cli scan: --latency-ms takes milliseconds from 0 to 999\n");
        return std::nullopt;
      }
      a.latencyMs = *ms;
      continue;
    } else if (const auto exported = option(args, k, "--export")) {
      file = *exported;
    } else if (!s.empty() && s[0] != '-' && a.out.empty()) {
      a.out = s;
      continue;
    } else {
      std::fprintf(stderr, "quorvane-cli scan: unexpected argument \"%s\"\n", s.c_str());
      return std::nullopt;
    }
    const auto format = exportFormatFor(file);
    if (!format) {
      std::fprintf(stderr, "quorvane-cli scan: \"%s\" does not end in %s\n", file.c_str(),
                   kExportEndings);
      return std::nullopt;
    }
    a.exports.push_back(file);
    a.formats.push_back(*format);
  }
  if (a.out.empty()) return std::nullopt;
  return a;
}

}  // namespace

int scanCommand(const Invocation& inv) {
  const std::optional<Arguments> args = parse(inv.args);
  if (!args) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // One program scans into a data file at a time: a second is refused at once.
  const std::unique_ptr<FileLock> lock = FileLock::take(args->out);
  if (!lock) {
    std::fprintf(stderr, "%s\n", FileLock::heldText(args->out).c_str());
    return 1;
  }
  ConsoleOperator console;
  ScanOperator op(console);
  InterruptEvents events;
  ConsoleStatus status;
  NoStartupProgress progress;
  Session session(inv.appFolder, op, events, progress, {.virtualTime = true});
  ScanOptions& options = session.control.scanOptions;
  options.truePositions = options.truePositions || args->truePositions;
  options.serpentine = options.serpentine || args->serpentine;
  if (args->latencyMs) options.latencyMs = *args->latencyMs;
  events.watch(session.flags);
  // Settings that leave nothing to scan are refused before the machine is
  // homed or zeroed.
  if (const auto why = refuseScan(scanAreaOf(session.settings), session.settings)) {
    session.op.tell(*why);
    session.shutdown();
    return 1;
  }
  // A scan that cannot be resumed is refused before the machine is touched.
  ScanResume resume(session);
  if (args->resume && !resume.check(args->out)) {
    session.shutdown();
    return 1;
  }
  // A scan made resumable writes recovery.dat and its record: one that
  // could not be resumed is not made.
  if ((args->home || args->resume) && !canKeepResumable(session, args->out)) {
    session.shutdown();
    return 1;
  }
  if (const std::string note = session.priorityNote(); !note.empty())
    std::fprintf(stderr, "%s\n", note.c_str());
  session.startProbe();
  if (!session.startController()) {
    std::fprintf(stderr,
                 "quorvane-cli scan: the servo controller is not ready; no scan was made\n");
    session.shutdown();
    return 1;
  }

  // The corner: Zero ALL where the machine stands (homed first with
  // --home), or the resumed scan's zero found again.
  ScanZero zero(session);
  const bool cornered = args->resume ? resume.findCorner()
                        : args->home ? zero.homeAndZeroHere()
                                     : zero.zeroHere();
  int result = 1;
  if (cornered) {
    NoPreview canvas;
    RasterScan scan(session.scanContext(status, canvas));
    const ScanArea area = scanAreaOf(session.settings);
    const double start = session.clock.monotonicSeconds();
    std::signal(SIGINT, onInterrupt);
    if (args->home || args->resume)
      scanResumable(session, scan, args->out, area, args->resume ? &resume : nullptr);
    else
      scan.runscan(args->out, area);
    std::signal(SIGINT, SIG_DFL);
    const double took = session.clock.monotonicSeconds() - start;
    // Only a scan that reached its closing status passed the settings'
    // checks; of those, only one that was not too slow ran lines to time.
    if (!status.status().empty()) {
      const ScanPlan plan = planScan(area, session.settings, options.serpentine);
      if (!plan.tooSlow)
        std::printf("Machine time: %.1f seconds (estimated %s)\n", took,
                    estimateText(plan.est).c_str());
    }

    if (status.status() == "Scan Completed") {
      result = 0;
      std::printf("Wrote %s (%d rows of %d heights)\n", args->out.c_str(), session.grid.gridrows,
                  session.grid.columns());
      // The exports come from the file just written, so that they are the
      // ones `quorvane-cli export` makes of it.
      HeightGrid saved;
      if (!args->exports.empty() && !readScanFile(args->out, saved, op)) result = 1;
      for (size_t k = 0; k < args->exports.size() && result == 0; ++k) {
        std::string error;
        if (exportGrid(saved, args->formats[k], args->exports[k], {}, error)) {
          std::printf("Wrote %s\n", args->exports[k].c_str());
        } else {
          std::fprintf(stderr, "%s\n", error.c_str());
          result = 1;
        }
      }
    }
  }
  session.shutdown();
  return result;
}

}  // namespace qv::cli

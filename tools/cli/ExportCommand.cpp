// quorvane-cli export: a scan data file to one or more export files, read and
// written as Open Scan and Save As do; a file whose rows stop early gives its
// complete rows, the rest not measured. The first output is written while the
// file is read.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "data/ExportBesideRead.h"
#include "data/GridExport.h"
#include "data/ScanFileReader.h"
#include "platform/ConsoleOperator.h"

namespace qv::cli {

namespace {

// Below this many heights a file is read and written too fast to need a report.
constexpr long long kProgressFrom = 1000000;

// Shows "<what> NN%" on standard error, once per whole percent.
class ProgressLine {
 public:
  explicit ProgressLine(std::string what) : what_(std::move(what)) {}
  ~ProgressLine() {
    if (shown_ >= 0) std::fputc('\n', stderr);
  }
  void show(double fraction) {
    const int percent = static_cast<int>(fraction * 100);
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\r%s %3d%%", what_.c_str(), percent);
    std::fflush(stderr);
  }

 private:
  std::string what_;
  int shown_ = -1;
};

}  // namespace

int exportCommand(const Invocation& inv) {
  if (inv.args.size() < 2) {
    std::fprintf(stderr, "usage: quorvane-cli export IN.dat OUT.ext [OUT2.ext ...]\n");
    return 2;
  }
  std::vector<ExportFormat> formats;
  for (size_t k = 1; k < inv.args.size(); ++k) {
    const std::optional<ExportFormat> f = exportFormatFor(inv.args[k]);
    if (!f) {
      std::fprintf(stderr, "quorvane-cli export: \"%s\" does not end in %s; nothing was written\n",
                   inv.args[k].c_str(), kExportEndings);
      return 2;
    }
    formats.push_back(*f);
  }

  ConsoleOperator op;
  HeightGrid grid;
  const bool large = [&] {
    // The report is for files that take a while; their size tells before the header does.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(inv.args[0], ec);
    return !ec && bytes / 8 >= static_cast<std::uintmax_t>(kProgressFrom);
  }();
  // The first output is written while the file is read; its progress shows
  // once the read's own line is done, starting from where it has got to.
  std::mutex firstMutex;
  bool readDone = false;
  double firstDone = -1;  // the last fraction told, -1 for none
  std::optional<ProgressLine> firstLine;
  RowHooks firstHooks;
  if (large) {
    firstLine.emplace("Saving " + inv.args[1]);
    firstHooks.progress = [&](double f) {
      std::lock_guard lock(firstMutex);
      firstDone = f;
      if (readDone) firstLine->show(f);
    };
  }
  ExportBesideRead first(grid, formats[0], inv.args[1], firstHooks);
  {
    std::optional<ProgressLine> line;
    RowHooks hooks;
    hooks.arrival = &first.arrival();
    if (large) {
      line.emplace("Reading " + inv.args[0]);
      hooks.progress = [&line](double f) { line->show(f); };
    }
    const ScanFileRows rows = readScanFileLeniently(inv.args[0], grid, op, hooks);
    if (!rows.read) return 1;
    if (rows.cutShort()) {
      line.reset();
      std::fprintf(stderr, "%s; the missing rows are shown as not measured.\n",
                   rows.heldText().c_str());
    }
  }
  {
    std::lock_guard lock(firstMutex);
    readDone = true;
    // (An export of a file found cut short was dropped: it is written again.)
    if (firstLine && firstDone >= 0 && first.arrival().complete()) firstLine->show(firstDone);
  }
  const bool firstCounts = first.finish();
  firstLine.reset();  // its own line, before any message or the next output's
  if (firstCounts && !first.written()) {
    std::fprintf(stderr, "%s\n", first.error().c_str());
    return 1;
  }
  for (size_t k = firstCounts ? 1 : 0; k < formats.size(); ++k) {
    const std::string& name = inv.args[k + 1];
    std::optional<ProgressLine> line;
    RowHooks hooks;
    if (large) {
      line.emplace("Saving " + name);
      hooks.progress = [&line](double f) { line->show(f); };
    }
    std::string error;
    if (!exportGrid(grid, formats[k], name, hooks, error)) {
      line.reset();
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace qv::cli

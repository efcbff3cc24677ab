#pragma once

#include <filesystem>
#include <string>
#include <thread>

#include "data/GridArrival.h"
#include "data/GridExport.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// An export written on a thread of its own while its grid is read, each row
// going out as soon as it is in: the read is given `arrival()` in its hooks.
// The export counts only when the read finds the file complete; for a file cut
// short or bad, or one read from a pipe, it is dropped with nothing left
// behind, and is to be written again from the grid the read leaves.
class ExportBesideRead {
 public:
  // `hooks` (progress, say) run on the export's thread; their `arrival` is
  // this one's.
  ExportBesideRead(const HeightGrid& grid, ExportFormat format, std::filesystem::path file,
                   RowHooks hooks = {});
  // Tells the export the read is over, if nobody did, and waits for it.
  ~ExportBesideRead();
  ExportBesideRead(const ExportBesideRead&) = delete;
  ExportBesideRead& operator=(const ExportBesideRead&) = delete;

  GridArrival& arrival() { return arrival_; }
  // After the read: waits for the export. True when it counts: it wrote the
  // file, or failed on its own (`error()` says why, as exportGrid does).
  bool finish();
  bool written() const { return written_; }
  const std::string& error() const { return error_; }

 private:
  void run(const HeightGrid& grid, ExportFormat format, const std::filesystem::path& file,
           RowHooks hooks);

  GridArrival arrival_;
  bool written_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace qv

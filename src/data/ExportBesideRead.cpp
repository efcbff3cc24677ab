#include "data/ExportBesideRead.h"

#include <utility>

namespace qv {

ExportBesideRead::ExportBesideRead(const HeightGrid& grid, ExportFormat format,
                                   std::filesystem::path file, RowHooks hooks)
    : thread_([this, &grid, format, file = std::move(file), hooks = std::move(hooks)] {
        run(grid, format, file, hooks);
      }) {}

ExportBesideRead::~ExportBesideRead() {
  finish();
}

void ExportBesideRead::run(const HeightGrid& grid, ExportFormat format,
                           const std::filesystem::path& file, RowHooks hooks) {
  if (!arrival_.take()) return;
  hooks.arrival = &arrival_;
  try {
    written_ = exportGrid(grid, format, file, hooks, error_);
  } catch (...) {
    // Dropped: written again after the read, where any failure is told as ever.
    written_ = false;
    error_.clear();
  }
  arrival_.letGo();
}

bool ExportBesideRead::finish() {
  // No effect after a read that told how it ended; after one that never
  // ran, the export stops waiting.
  arrival_.ended(false);
  if (thread_.joinable()) thread_.join();
  return arrival_.complete() && (written_ || !error_.empty());
}

}  // namespace qv

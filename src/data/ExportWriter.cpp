#include "data/ExportWriter.h"

namespace qv {

namespace {
constexpr size_t kBlock = 1 << 20;
}

ExportWriter::ExportWriter(std::filesystem::path target)
    : file_(std::move(target)), buf_(kBlock + kMaxPiece), capacity_(kBlock + kMaxPiece) {}

bool ExportWriter::open() {
  failed_ = !file_.open();
  return !failed_;
}

void ExportWriter::drain() {
  if (!failed_ && !file_.write(std::string_view(buf_.data(), used_))) failed_ = true;
  used_ = 0;
}

bool ExportWriter::finish() {
  drain();
  if (failed_) return false;
  failed_ = !file_.commit();
  return !failed_;
}

std::string ExportWriter::error() const {
  return "Could not write " + file_.error();
}

}  // namespace qv

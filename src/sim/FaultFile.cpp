#include "sim/FaultFile.h"

#include <sys/stat.h>

#include <string>

#include "config/SettingsFile.h"

namespace qv::sim {

FaultFile::FaultFile(std::filesystem::path file, const MachineSettings& settings)
    : file_(std::move(file)), settings_(settings) {}

std::optional<FaultSettings> FaultFile::changed() {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return std::nullopt;
  const Stamp now{st.st_ino, st.st_size,
                  static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
  if (seen_ == now) return std::nullopt;
  seen_ = now;
  // Read as at start-up: a pipe put in the file's place is never waited on.
  std::string text, error;
  if (readSettingsText(file_, text, error) != FileRead::Read) return std::nullopt;
  return settings_.faultsFromText(text, error);
}

}  // namespace qv::sim

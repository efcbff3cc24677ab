#include "sim/FaultFile.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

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
  std::ifstream in(file_, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  return settings_.faultsFromText(text, error);
}

}  // namespace qv::sim

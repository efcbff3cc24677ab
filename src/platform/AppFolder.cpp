#include "platform/AppFolder.h"

#include <unistd.h>

namespace qv {

std::filesystem::path executableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

std::filesystem::path takeAppFolder(std::vector<std::string>& args) {
  std::filesystem::path folder;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string prefix = "--app-dir=";
    if (args[i] == "--app-dir" && i + 1 < args.size()) {
      folder = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
    if (args[i].rfind(prefix, 0) == 0) {
      folder = args[i].substr(prefix.size());
      args.erase(args.begin() + static_cast<long>(i));
      break;
    }
  }
  if (folder.empty()) return executableFolder();
  std::error_code ec;
  auto absolute = std::filesystem::absolute(folder, ec);
  return ec ? folder : absolute;
}

}  // namespace qv

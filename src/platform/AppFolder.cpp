/*
 * Decides which folder a program keeps its files in. An --app-dir option wins. Otherwise an
 * uninstalled build uses the executable's folder, and an installed program uses a per-user folder
 * that is created on demand and given links to the package's libraries.
 */
#include "platform/AppFolder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace qv {

namespace fs = std::filesystem;

fs::path executableFolder() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  // Without /proc, the current working folder is used.
  if (ec) return fs::current_path();
  return exe.parent_path();
}

fs::path takeAppFolder(std::vector<std::string>& args) {
  fs::path folder;
  bool given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string prefix = "--app-dir=";
    if (args[i] == "--app-dir") {
      given = true;
      // When "--app-dir" is the last argument, only the option itself is removed and folder stays
      // empty.
      const size_t taken = i + 1 < args.size() ? 2 : 1;
      if (taken == 2) folder = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i),
                 args.begin() + static_cast<long>(i + taken));
      // Only the first occurrence is taken; any later one stays in the arguments.
      break;
    }
    if (args[i].rfind(prefix, 0) == 0) {
      given = true;
      folder = args[i].substr(prefix.size());
      args.erase(args.begin() + static_cast<long>(i));
      break;
    }
  }
  // Tells an option that named no folder (empty path) apart from no option at all (the default
  // folder).
  if (folder.empty()) return given ? fs::path() : defaultAppFolder(executableFolder());
  std::error_code ec;
  auto absolute = fs::absolute(folder, ec);
  // A relative DIR is made absolute against the current folder. If that fails, the relative path
  // is returned as given.
  return ec ? folder : absolute;
}

fs::path installedLibraryFolder(const fs::path& exeFolder) {
  const fs::path libraries = exeFolder.parent_path() / "lib" / "quorvane";
  std::error_code ec;
  // varnekpnp.dll in <prefix>/lib/quorvane beside <prefix>/bin marks an installed layout.
  return fs::is_regular_file(libraries / "varnekpnp.dll", ec) ? libraries : fs::path();
}

fs::path userAppFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, since the XDG base directory rules accept only absolute
  // paths.
  if (config && *config == '/') return fs::path(config) / "quorvane";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".config" / "quorvane";
}

bool prepareAppFolder(const fs::path& folder, const fs::path& libraryFolder, std::string& error) {
  std::error_code ec;
  const bool made = fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the application folder " + folder.string() + ": " + ec.message();
    return false;
  }
  // Libraries are loaded only from a folder no one else may write, whatever
  // the umask it was made under; a folder that was there is left as it is.
  if (made)
    fs::permissions(folder, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  // Links, not copies: an update of the package reaches the user's folder.
  for (const auto& entry : fs::directory_iterator(libraryFolder, ec)) {
    if (!entry.is_regular_file()) continue;
    const fs::path link = folder / entry.path().filename();
    // symlink_status counts a dangling link as present too, so nothing already in the folder is
    // replaced.
    if (fs::exists(fs::symlink_status(link, ec))) continue;
    fs::create_symlink(entry.path(), link, ec);
    if (ec) {
      error = "cannot link " + link.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

fs::path defaultAppFolder(const fs::path& exeFolder) {
  const fs::path libraries = installedLibraryFolder(exeFolder);
  // Not installed: files live beside the executable and nothing is created.
  if (libraries.empty()) return exeFolder;
  const fs::path folder = userAppFolder();
  std::string error;
  // Start-up then reports what is missing (the card library, the files).
  if (!prepareAppFolder(folder, libraries, error)) std::fprintf(stderr, "%s\n", error.c_str());
  return folder;
}

}  // namespace qv

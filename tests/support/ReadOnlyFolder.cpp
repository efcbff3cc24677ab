/*
 * Holds a folder read-only for a scope by saving and replacing its permissions, and under root
 * also gives up the effective user id.
 */
#include "ReadOnlyFolder.h"

#include <unistd.h>

#include <exception>
#include <stdexcept>

namespace qv::test {

namespace fs = std::filesystem;

namespace {
constexpr uid_t kNobody = 65534;
}

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
  old_ = fs::status(folder_).permissions();
  fs::permissions(folder_,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  if (geteuid() == 0) {
    if (seteuid(kNobody) != 0) throw std::runtime_error("cannot act as nobody");
    droppedRoot_ = true;
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  // Root must be regained first, because the dropped user cannot set the folder's permissions
  // back; if that fails the process ends.
  if (droppedRoot_ && seteuid(0) != 0) std::terminate();
  fs::permissions(folder_, old_, fs::perm_options::replace);
}

}  // namespace qv::test

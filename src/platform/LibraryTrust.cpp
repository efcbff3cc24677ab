/*
 * Checks that a library and the folders it is reached through are owned by the effective user or
 * root and cannot be written by the group or others. The first check that fails becomes a sentence
 * for the user.
 */
#include "platform/LibraryTrust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Why `what` (a folder or a file, named `kind`) could hold someone else's code.
std::optional<std::string> untrusted(const fs::path& what, const char* kind) {
  struct stat st {};
  if (::stat(what.c_str(), &st) != 0)
    return std::string("the ") + kind + " " + what.string() + " cannot be checked: " +
           std::strerror(errno);
  if (st.st_uid != ::geteuid() && st.st_uid != 0)
    return std::string("the ") + kind + " " + what.string() + " belongs to another user (uid " +
           std::to_string(st.st_uid) +
           "), who could put other code in its place; use a folder and a library of your own";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    char mode[8];
    // Only the permission bits, as four octal digits: a folder the group may write shows as 0775.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("the ") + kind + " " + what.string() + " can be written by " +
           ((st.st_mode & S_IWOTH) ? "every user" : "its group") + " (mode " + mode +
           "), who could put other code in its place; run chmod go-w " + what.string();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> untrustedLibrary(const fs::path& library) {
  std::error_code ec;
  const fs::path given = fs::absolute(library, ec);
  // canonical follows every link and fails for a missing file; the ec it sets is the one reported
  // on the next line.
  const fs::path target = fs::canonical(given, ec);
  if (ec) return library.filename().string() + " cannot be checked: " + ec.message();
  // Checks run in this order: the folder the library was named in, then the file the name leads
  // to, then that file's own folder when a link puts it elsewhere. Only the first reason found is
  // kept.
  std::optional<std::string> why = untrusted(given.parent_path(), "folder");
  if (!why) why = untrusted(target, "library");
  if (!why && target.parent_path() != given.parent_path())
    why = untrusted(target.parent_path(), "folder");
  if (why) return library.filename().string() + " was not loaded: " + *why + ".";
  return std::nullopt;
}

}  // namespace qv

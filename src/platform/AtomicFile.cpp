#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace qv {

namespace {

// The temporaries not yet placed, for a signal handler to remove: fixed
// slots, so that the handler touches no allocated memory.
constexpr int kSlots = 32;
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a path
  char path[PATH_MAX];
};
Slot slots[kSlots];

void removeTemporaries(int sig) {
  for (Slot& s : slots)
    if (s.state.load() == 2) ::unlink(s.path);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(sig, &plain, nullptr);
  ::raise(sig);
}

// Installed where the program keeps the default action: a program with its
// own handler (the scan's Ctrl-C) ends its writers itself.
void guardSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGXFSZ}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction now {};
    now.sa_handler = sig == SIGXFSZ ? SIG_IGN : removeTemporaries;
    sigemptyset(&now.sa_mask);
    ::sigaction(sig, &now, nullptr);
  }
}

int hold(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int k = 0; k < kSlots; ++k) {
    int free = 0;
    if (!slots[k].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
    slots[k].state.store(2);
    return k;
  }
  return -1;  // still removed by its writer; only a signal would leave it
}

void release(int slot) {
  if (slot >= 0) slots[slot].state.store(0);
}

// The old file's mode, owner and group on the new one, as far as permitted.
void keepOwnership(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  ::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

int FileReplacement::start(const std::filesystem::path& file, Links links) {
  drop();
  target_ = file;
  struct stat link {};
  if (links == Links::Follow && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code ec;
    target_ = std::filesystem::canonical(file, ec);
    if (ec) {
      errno = ec.value();
      return -1;
    }
  }
  struct stat old {};
  bool exists = false;
  if (::lstat(target_.c_str(), &old) == 0) {
    exists = true;
    if (S_ISLNK(old.st_mode)) {
      exists = false;  // Links::Replace: the link goes, its target is not looked at
    } else if (!S_ISREG(old.st_mode)) {
      errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
      return -1;
    } else if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      // A file the user may not write is not replaced behind their back.
      return -1;
    }
  }
  guardSignals();
  std::string pattern = target_.string() + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  temporary_ = pattern;
  slot_ = hold(pattern);
  if (exists) {
    keepOwnership(fd, old);
  } else {
    // mkstemp gives 0600; a new file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  return fd;
}

bool FileReplacement::place() {
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  release(slot_);
  slot_ = -1;
  return true;
}

void FileReplacement::drop() {
  if (!temporary_.empty()) {
    const int err = errno;
    ::unlink(temporary_.c_str());
    errno = err;
    temporary_.clear();
  }
  release(slot_);
  slot_ = -1;
}

AtomicFile::AtomicFile(std::filesystem::path target, Links links)
    : name_(std::move(target)), links_(links) {}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::fail(const char* what) {
  if (error_.empty()) error_ = name_.string() + ": " + (what ? what : std::strerror(errno));
}

void AtomicFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  replacement_.drop();
}

bool AtomicFile::open() {
  const int fd = replacement_.start(name_, links_);
  if (fd < 0) {
    fail(nullptr);
    return false;
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    fail(nullptr);
    ::close(fd);
    discard();
    return false;
  }
  return true;
}

bool AtomicFile::write(std::string_view bytes) {
  if (!file_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    fail(nullptr);
    discard();
    return false;
  }
  return true;
}

bool AtomicFile::commit() {
  if (!file_) return false;
  const bool flushed = std::fflush(file_) == 0;
  if (!flushed) fail(nullptr);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (flushed && !closed) fail(nullptr);
  if (!flushed || !closed) {
    discard();
    return false;
  }
  if (!replacement_.place()) {
    fail(nullptr);
    discard();
    return false;
  }
  return true;
}

bool replaceFile(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                 Links links) {
  AtomicFile f(target, links);
  const bool ok = f.open() && f.write(bytes) && f.commit();
  if (!ok) error = f.error();
  return ok;
}

}  // namespace qv

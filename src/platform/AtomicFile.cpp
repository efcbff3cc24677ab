#include "platform/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const char* what) {
  if (error_.empty()) error_ = target_.string() + ": " + (what ? what : std::strerror(errno));
}

void AtomicFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    temp_.clear();
  }
}

bool AtomicFile::open() {
  std::string pattern = target_.string() + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    fail(nullptr);
    return false;
  }
  // mkstemp gives 0600; a saved file gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  temp_ = pattern;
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
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(nullptr);
    discard();
    return false;
  }
  temp_.clear();
  return true;
}

bool replaceFile(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
  AtomicFile f(target);
  const bool ok = f.open() && f.write(bytes) && f.commit();
  if (!ok) error = f.error();
  return ok;
}

}  // namespace qv

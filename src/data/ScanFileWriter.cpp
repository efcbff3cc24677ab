#include "data/ScanFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/ResumeRecord.h"
#include "text/NumberText.h"

namespace qv {

namespace {

constexpr char kLineEnd[] = "\r\n";

// The folder entry of a new file must survive a power cut as well as its rows.
void syncFolder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;  // best effort: the rows themselves are synced anyway
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

ScanFileWriter::~ScanFileWriter() {
  if (fd_ >= 0) close();
}

bool ScanFileWriter::fail(int err) {
  if (error_.empty()) error_ = "Could not write " + file_.string() + ": " + std::strerror(err);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
  dropTemporary();
  return false;
}

void ScanFileWriter::dropTemporary() {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool ScanFileWriter::place() {
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
  temporary_.clear();
  syncFolder(target_);
  return true;
}

bool ScanFileWriter::begin(const std::filesystem::path& file, bool continuing) {
  if (fd_ >= 0) close();
  file_ = file;
  target_ = file;
  error_.clear();
  pending_.clear();
  written_ = 0;
  check_ = ByteCheck{}.value();
  struct stat st {};
  const bool exists = ::stat(file.c_str(), &st) == 0;
  if (continuing && !(exists && S_ISREG(st.st_mode))) return fail(exists ? EINVAL : errno);
  if (exists && !S_ISREG(st.st_mode)) {
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail(errno);
  } else {
    // A file the user may not write is not replaced behind their back.
    if (exists && ::access(file.c_str(), W_OK) != 0) return fail(errno);
    struct stat link {};
    if (exists && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::error_code ec;
      target_ = std::filesystem::canonical(file, ec);
      if (ec) return fail(ec.value());
    }
    std::string pattern = target_.string() + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return fail(errno);
    temporary_ = pattern;
    // mkstemp gives 0600; a data file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  return true;
}

bool ScanFileWriter::open(const std::filesystem::path& file, const ScanFileHeader& header) {
  if (!begin(file, false)) return false;
  for (double v : {header.ySize, header.xSize, header.yRes, header.xRes}) {
    appendNumber(pending_, v, patterns::kFixed4);
    pending_ += kLineEnd;
  }
  pending_ += std::to_string(header.rows);
  pending_ += kLineEnd;
  pending_ += std::to_string(header.cols);
  pending_ += kLineEnd;
  return flushToDisk();
}

bool ScanFileWriter::resume(const std::filesystem::path& file, std::uint64_t keep) {
  if (!begin(file, true)) return false;
  const int in = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(errno);
  // Copied in pieces: the kept rows of a large scan need not fit in memory twice.
  constexpr size_t kPiece = size_t{1} << 20;
  while (keep > 0) {
    pending_.resize(static_cast<size_t>(std::min<std::uint64_t>(keep, kPiece)));
    const ssize_t n = ::read(in, pending_.data(), pending_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A file shorter than what was read of it a moment ago has changed.
      const int err = n < 0 ? errno : EIO;
      ::close(in);
      return fail(err);
    }
    pending_.resize(static_cast<size_t>(n));
    keep -= static_cast<std::uint64_t>(n);
    // The kept bytes may end right after a value: the next row starts on a line of its own.
    if (keep == 0 && pending_.back() != '\n' && pending_.back() != '\r') pending_ += kLineEnd;
    if (!writePending()) {
      ::close(in);
      return false;
    }
  }
  ::close(in);
  return flushToDisk();
}

void ScanFileWriter::value(double height) {
  if (fd_ < 0) return;
  appendNumber(pending_, height, patterns::kFixed4);
  pending_ += kLineEnd;
}

bool ScanFileWriter::endRow() {
  if (fd_ < 0) return false;
  return flushToDisk() && place();
}

bool ScanFileWriter::flushToDisk() {
  if (!writePending()) return false;
  while (::fdatasync(fd_) != 0) {
    // A pipe or a device such as /dev/null has taken the bytes and has nothing to sync.
    if (errno == EINVAL) break;
    if (errno != EINTR) return fail(errno);
  }
  return true;
}

bool ScanFileWriter::writePending() {
  const char* p = pending_.data();
  size_t left = pending_.size();
  ByteCheck c(check_);
  c.add(p, left);
  check_ = c.value();
  written_ += left;
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  pending_.clear();
  return true;
}

bool ScanFileWriter::close() {
  if (fd_ < 0) return false;
  // Heights of a row that never ended are no row: without one, the old file stays.
  if (temporary_.empty() && !flushToDisk()) return false;
  const int fd = fd_;
  fd_ = -1;
  pending_.clear();
  dropTemporary();
  if (::close(fd) != 0) return fail(errno);
  return true;
}

}  // namespace qv

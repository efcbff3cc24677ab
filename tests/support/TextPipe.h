#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace qv::test {

// A pipe holding `text` (small enough for the pipe's buffer), read through
// its /proc name as `quorvane-cli info /dev/stdin` reads one.
class TextPipe {
 public:
  explicit TextPipe(const std::string& text) {
    EXPECT_EQ(::pipe(fd_), 0);
    EXPECT_EQ(::write(fd_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd_[1]);
  }
  ~TextPipe() { ::close(fd_[0]); }
  TextPipe(const TextPipe&) = delete;
  TextPipe& operator=(const TextPipe&) = delete;
  std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(fd_[0]); }

 private:
  int fd_[2] = {-1, -1};
};

}  // namespace qv::test

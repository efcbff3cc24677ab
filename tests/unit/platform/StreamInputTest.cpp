/*
 * Checks that widenPipe raises a pipe's kernel buffer to 1 << 20 bytes, as read back with
 * F_GETPIPE_SZ. A regular file stays readable: readSome returns its two bytes, then 0 at its end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "TempFolder.h"
#include "platform/StreamInput.h"

namespace qv {
namespace {

TEST(StreamInput, WidensAPipeAndLeavesAFileAlone) {
  int fd[2];
  ASSERT_EQ(::pipe(fd), 0);
  std::FILE* pipe = ::fdopen(fd[0], "rb");
  ASSERT_NE(pipe, nullptr);
  widenPipe(pipe);
  EXPECT_EQ(::fcntl(fd[0], F_GETPIPE_SZ), 1 << 20);
  std::fclose(pipe);
  ::close(fd[1]);

  test::TempFolder dir;
  dir.write("f.txt", "1\n");
  std::FILE* file = std::fopen((dir / "f.txt").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  widenPipe(file);
  char bytes[4];
  EXPECT_EQ(readSome(file, bytes, sizeof bytes), 2);
  EXPECT_EQ(readSome(file, bytes, sizeof bytes), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace qv

// How every writer replaces a file: the old file's mode and owner, links,
// files the user may not write, and no temporary left by a signal or a
// file-size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/AtomicFile.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Owner and uid given to files, and the user AsNobody switches to, when the tests run as root.
constexpr uid_t kNobody = 65534;

// Sorted file names, so a comparison with an exact list shows any temporary left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReplacement, KeepsTheOldFilesModeAndOwner) {
  TempFolder dir;
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    SCOPED_TRACE(mode);
    const fs::path file = dir / "out.stl";
    dir.write("out.stl", "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    // Under root the file is someone else's, as an export over another user's file is.
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    std::string error;
    ASSERT_TRUE(replaceFile(file, "new", error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky bits, so
    // the old mode must come back exactly.
    EXPECT_EQ(st.st_mode & 07777, mode);
    if (root) {
      EXPECT_EQ(st.st_uid, kNobody);
      EXPECT_EQ(st.st_gid, kNobody);
    }
    EXPECT_EQ(dir.read("out.stl"), "new");
  }
  // A new file gets the usual permissions.
  const mode_t mask = ::umask(022);
  std::string error;
  ASSERT_TRUE(replaceFile(dir / "new.stl", "x", error)) << error;
  ::umask(mask);
  EXPECT_EQ(fs::status(dir / "new.stl").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// Follow writes through the link and keeps the link. Replace swaps the link for a regular file and
// leaves the target untouched.
TEST(FileReplacement, FollowsALinkOrReplacesItAsAsked) {
  const struct {
    Links links;
    std::string target, link;  // what each holds afterwards
  } cases[] = {
      {Links::Follow, "new", "new"},
      {Links::Replace, "someone else's", "new"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    dir.write("target.txt", "someone else's");
    ASSERT_EQ(::chmod((dir / "target.txt").c_str(), 0600), 0);
    fs::create_symlink(dir / "target.txt", dir / "jog.pos");
    std::string error;
    ASSERT_TRUE(replaceFile(dir / "jog.pos", "new", error, c.links)) << error;
    EXPECT_EQ(dir.read("target.txt"), c.target);
    EXPECT_EQ(dir.read("jog.pos"), c.link);
    EXPECT_EQ(fs::is_symlink(dir / "jog.pos"), c.links == Links::Follow);
    // Exactly two names remain, so no temporary file is left in either mode.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"jog.pos", "target.txt"}));
    if (c.links == Links::Follow) {
      // Writing through the link keeps the target's 0600 mode.
      EXPECT_EQ(fs::status(dir / "target.txt").permissions(),
                fs::perms::owner_read | fs::perms::owner_write);
    }
  }
}

// Acts as nobody under root, whom file permissions do not stop.
class AsNobody {
 public:
  // The switch to kNobody happens only when running as root. A failed seteuid leaves the identity
  // unchanged, and the destructor then does nothing.
  AsNobody() : dropped_(::geteuid() == 0 && ::seteuid(kNobody) == 0) {}
  ~AsNobody() {
    // If root cannot be restored, the process stops, because later tests would run with the wrong
    // identity.
    if (dropped_ && ::seteuid(0) != 0) std::terminate();
  }

 private:
  bool dropped_;
};

TEST(FileReplacement, RefusesWhatTheUserMayNotWrite) {
  TempFolder dir;
  // The folder is writable by everyone, so any refusal comes from the file itself.
  fs::permissions(dir.path(), fs::perms::all);  // the folder is not what stops it
  dir.write("out.dxf", "old");
  ASSERT_EQ(::chmod((dir / "out.dxf").c_str(), 0444), 0);
  fs::create_directory(dir / "folder.dxf");
  const struct {
    std::string name, reason;
  } cases[] = {
      {"out.dxf", "Permission denied"},
      {"folder.dxf", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    {
      // The switched identity ends with this block, before the error is checked and the files are
      // read back.
      AsNobody nobody;
      EXPECT_FALSE(replaceFile(dir / c.name, "new", error));
    }
    // The error is the full path, a colon and the system's reason.
    EXPECT_EQ(error, (dir / c.name).string() + ": " + c.reason);
  }
  EXPECT_EQ(dir.read("out.dxf"), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder.dxf", "out.dxf"}));
}

// In a child: a replacement under way when `end` happens. The child's exit
// status (or signal) goes back.
template <typename End>
int inChild(const fs::path& file, End end) {
  // The child opens an AtomicFile, writes 4096 bytes and then lets end decide how it stops. Exit
  // code 10 means the open or the write failed. Running in a child keeps the signal or the size
  // limit out of the test process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    AtomicFile f(file);
    if (!f.open() || !f.write(std::string(4096, 'x'))) ::_exit(10);
    ::_exit(end(f));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The raw waitpid status is returned so the caller can tell an exit from a signal.
  return status;
}

TEST(FileReplacement, ASignalThatEndsTheProgramLeavesNoTemporary) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempFolder dir;
    dir.write("huge.stl", "old");
    // raise ends the child before it can return 11, so the test expects death by the same signal,
    // only huge.stl left in the folder and its old content kept.
    const int status = inChild(dir / "huge.stl", [sig](AtomicFile&) {
      ::raise(sig);
      return 11;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"huge.stl"});
    EXPECT_EQ(dir.read("huge.stl"), "old");
  }
}

TEST(FileReplacement, AFileSizeLimitIsAnErrorWithAMessage) {
  TempFolder dir;
  dir.write("huge.stl", "old");
  const fs::path file = dir / "huge.stl";
  const int status = inChild(file, [&](AtomicFile& f) {
    // The limit is 8192 bytes and the write is 65536 bytes. The child exits 0 only if the write or
    // the commit fails with "<path>: File too large", 12 if the limit cannot be set, and 13 for
    // any other outcome.
    const rlimit limit{8192, 8192};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
    const bool wrote = f.write(std::string(1 << 16, 'y')) && f.commit();
    return !wrote && f.error() == file.string() + ": File too large" ? 0 : 13;
  });
  // WIFEXITED shows the child ran to its own exit instead of being killed.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"huge.stl"});
  EXPECT_EQ(dir.read("huge.stl"), "old");
}

}  // namespace
}  // namespace qv

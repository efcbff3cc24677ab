/*
 * Checks how the application folder is chosen and prepared. The InstalledProgram fixture fakes an
 * installation under <tmp>/usr with its libraries in usr/lib/quorvane, and points XDG_CONFIG_HOME
 * at <tmp>/home/.config. Given the bin folder of that installation, defaultAppFolder makes or
 * reuses the user's folder and links the default libraries into it. Given a build folder that
 * holds varnekpnp.dll, it returns that folder unchanged. userAppFolder builds the path from HOME
 * and XDG_CONFIG_HOME, and prepareAppFolder reports a folder that cannot be made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "TempFolder.h"
#include "platform/AppFolder.h"
#include "platform/LibraryTrust.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A program installed under <tmp>/usr, and a user whose configuration
// folder is <tmp>/home/.config.
class InstalledProgram : public ::testing::Test {
 protected:
  // Each library file holds its own name as content. pci/varnekpnp.dll is a second varnekpnp.dll
  // kept in a subfolder.
  InstalledProgram() {
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/lib/quorvane/pci");
    for (const char* name : {"varnekpnp.dll", "libquorvane_sim.so", "fifo.ethernet",
                             "fifo.parallel", "pci/varnekpnp.dll"})
      root.write(std::string("usr/lib/quorvane/") + name, name);
    ::setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
  }
  // The variable is unset so that later tests do not see a folder that no longer exists.
  ~InstalledProgram() override { ::unsetenv("XDG_CONFIG_HOME"); }
  test::TempFolder root;
};

TEST_F(InstalledProgram, FirstStartMakesTheUsersFolderWithTheSimulatedMachine) {
  // The installation's bin folder leads to the user's folder under XDG_CONFIG_HOME, and each
  // default library there is a symlink into usr/lib/quorvane.
  const fs::path folder = defaultAppFolder(root / "usr/bin");
  EXPECT_EQ(folder, root / "home/.config/quorvane");
  for (const char* name : {"varnekpnp.dll", "libquorvane_sim.so", "fifo.ethernet", "fifo.parallel"}) {
    ASSERT_TRUE(fs::is_symlink(folder / name)) << name;
    EXPECT_EQ(fs::read_symlink(folder / name), root / "usr/lib/quorvane" / name);
  }
  // The real card's library is the user's choice, not linked by default.
  EXPECT_FALSE(fs::exists(folder / "pci"));
}

// Under a umask that lets the group write (002, common for desktop users),
// the folder the first start makes is still one the libraries are loaded
// from: written by no one but the user.
TEST_F(InstalledProgram, TheFolderTheFirstStartMakesIsTheUsersAloneWhateverTheUmask) {
  // The umask is changed only around the call and is then restored for the rest of the process.
  const mode_t before = ::umask(002);
  const fs::path folder = defaultAppFolder(root / "usr/bin");
  ::umask(before);
  const fs::perms p = fs::status(folder).permissions();
  EXPECT_EQ(p & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
  // An empty result from untrustedLibrary means the library would be loaded. value_or prints the
  // reason when it is not.
  for (const char* name : {"varnekpnp.dll", "fifo.ethernet"})
    EXPECT_FALSE(untrustedLibrary(folder / name)) << untrustedLibrary(folder / name).value_or("");
}

TEST_F(InstalledProgram, LaterStartsKeepWhatTheUserChoseAndWrote) {
  // The folder already exists and holds the user's link to the pci library and the user's own
  // scan.cfg. A later start must keep both and still add the missing links, such as fifo.ethernet.
  const fs::path folder = root / "home/.config/quorvane";
  fs::create_directories(folder);
  fs::create_symlink(root / "usr/lib/quorvane/pci/varnekpnp.dll", folder / "varnekpnp.dll");
  root.write("home/.config/quorvane/scan.cfg", "mine");
  EXPECT_EQ(defaultAppFolder(root / "usr/bin"), folder);
  EXPECT_EQ(fs::read_symlink(folder / "varnekpnp.dll"), root / "usr/lib/quorvane/pci/varnekpnp.dll");
  EXPECT_EQ(root.read("home/.config/quorvane/scan.cfg"), "mine");
  EXPECT_TRUE(fs::is_symlink(folder / "fifo.ethernet"));
}

// A folder with varnekpnp.dll directly in it is used as it is. It has no installed library folder,
// and no user folder is created.
TEST_F(InstalledProgram, ABuildFolderIsItsOwnApplicationFolder) {
  test::TempFolder build;
  build.write("varnekpnp.dll", "");
  EXPECT_EQ(defaultAppFolder(build.path()), build.path());
  EXPECT_TRUE(installedLibraryFolder(build.path()).empty());
  EXPECT_FALSE(fs::exists(root / "home/.config/quorvane"));
}

TEST(AppFolder, TheUsersFolderFollowsTheDesktopsConventions) {
  // HOME is saved here and restored at the end, because the test overwrites it.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/machinist", 1);
  ::setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
  EXPECT_EQ(userAppFolder(), fs::path("/srv/conf/quorvane"));
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  ::setenv("XDG_CONFIG_HOME", "conf", 1);
  EXPECT_EQ(userAppFolder(), fs::path("/home/machinist/.config/quorvane"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(userAppFolder(), fs::path("/home/machinist/.config/quorvane"));
  ::setenv("HOME", home.c_str(), 1);
}

// Because a regular file sits where a parent folder should be, the folder cannot be made and the
// message names the full path.
TEST(AppFolder, AFolderThatCannotBeMadeIsReported) {
  test::TempFolder root;
  root.write("file", "");
  std::string error;
  EXPECT_FALSE(prepareAppFolder(root / "file/quorvane", root.path(), error));
  EXPECT_NE(error.find("cannot make the application folder " + (root / "file/quorvane").string()),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace qv

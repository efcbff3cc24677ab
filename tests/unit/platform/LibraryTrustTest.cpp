// Which hardware libraries the program refuses to load: those that someone
// other than the user (or root) could have changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/LibraryTrust.h"
#include "platform/NeededLibraries.h"
#include "platform/SharedLibrary.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// An application folder app/ with varnekpnp.dll, and a folder lib/ with
// real.dll for the links; all of them the user's and written by no one else.
struct Layout {
  Layout() {
    for (const fs::path& f : {app, lib}) {
      fs::create_directory(f);
      ::chmod(f.c_str(), 0755);
    }
    for (const fs::path& f : {library, real}) {
      std::ofstream(f) << "code";
      ::chmod(f.c_str(), 0755);
    }
  }
  test::TempFolder dir;
  fs::path app = dir / "app", lib = dir / "lib";
  fs::path library = app / "varnekpnp.dll", real = lib / "real.dll";
  void linkToReal() const {
    fs::remove(library);
    fs::create_symlink(real, library);
  }
};

TEST(LibraryTrust, RefusesALibraryThatOthersCouldHaveChanged) {
  const bool root = ::geteuid() == 0;  // only root can give a file to another user
  const struct {
    const char* what;
    std::function<void(const Layout&)> change;
    // The folder or file named ("" when the library is loaded) and the complaint.
    std::function<fs::path(const Layout&)> named;
    const char* complaint;
  } cases[] = {
      {"all the user's", [](const Layout&) {}, nullptr, ""},
      {"folder 0777", [](const Layout& l) { ::chmod(l.app.c_str(), 0777); },
       [](const Layout& l) { return l.app; }, "can be written by every user (mode 0777)"},
      {"folder 1777 (sticky)", [](const Layout& l) { ::chmod(l.app.c_str(), 01777); },
       [](const Layout& l) { return l.app; }, "can be written by every user (mode 1777)"},
      {"folder 0775", [](const Layout& l) { ::chmod(l.app.c_str(), 0775); },
       [](const Layout& l) { return l.app; }, "can be written by its group (mode 0775)"},
      {"library 0757", [](const Layout& l) { ::chmod(l.library.c_str(), 0757); },
       [](const Layout& l) { return l.library; }, "can be written by every user (mode 0757)"},
      {"library 0775", [](const Layout& l) { ::chmod(l.library.c_str(), 0775); },
       [](const Layout& l) { return l.library; }, "can be written by its group (mode 0775)"},
      {"linked, safe", [](const Layout& l) { l.linkToReal(); }, nullptr, ""},
      {"linked into a folder 0777",
       [](const Layout& l) {
         l.linkToReal();
         ::chmod(l.lib.c_str(), 0777);
       },
       [](const Layout& l) { return l.lib; }, "can be written by every user (mode 0777)"},
      {"linked to a file 0666",
       [](const Layout& l) {
         l.linkToReal();
         ::chmod(l.real.c_str(), 0666);
       },
       [](const Layout& l) { return l.real; }, "can be written by every user (mode 0666)"},
      {"linked from a folder 0770",
       [](const Layout& l) {
         l.linkToReal();
         ::chmod(l.app.c_str(), 0770);
       },
       [](const Layout& l) { return l.app; }, "can be written by its group (mode 0770)"},
  };
  for (const auto& c : cases) {
    const Layout l;
    c.change(l);
    const auto why = untrustedLibrary(l.library);
    if (!c.named) {
      EXPECT_FALSE(why) << c.what << ": " << why.value_or("");
      continue;
    }
    const std::string named = c.named(l).string();
    EXPECT_EQ(why.value_or("loaded"),
              "varnekpnp.dll was not loaded: the " +
                  std::string(c.named(l) == l.app || c.named(l) == l.lib ? "folder " : "library ") +
                  named + " " + c.complaint + ", who could put other code in its place; run chmod go-w " +
                  named + ".")
        << c.what;
  }
  if (!root) return;
  const struct {
    const char* what;
    std::function<fs::path(const Layout&)> given;
    const char* kind;
  } owners[] = {{"folder", [](const Layout& l) { return l.app; }, "folder "},
                {"library", [](const Layout& l) { return l.library; }, "library "},
                {"link target", [](const Layout& l) { l.linkToReal(); return l.real; }, "library "}};
  for (const auto& o : owners) {
    const Layout l;
    const fs::path other = o.given(l);
    ASSERT_EQ(::chown(other.c_str(), 4321, 4321), 0);
    EXPECT_EQ(untrustedLibrary(l.library).value_or("loaded"),
              "varnekpnp.dll was not loaded: the " + std::string(o.kind) + other.string() +
                  " belongs to another user (uid 4321), who could put other code in its place; "
                  "use a folder and a library of your own.")
        << o.what;
  }
}

// The refusal is the loader's: nothing of such a library runs.
TEST(LibraryTrust, SharedLibraryLoadsNothingItRefuses) {
  const Layout l;
  for (const char* name : {"varnekpnp.dll", "libquorvane_sim.so"})
    fs::copy_file(fs::path(QUORVANE_APP_DIR) / name, l.app / name,
                  fs::copy_options::overwrite_existing);
  std::string error;
  EXPECT_TRUE(SharedLibrary::open(l.library, error)) << error;
  ::chmod(l.app.c_str(), 0777);
  EXPECT_FALSE(SharedLibrary::open(l.library, error));
  EXPECT_EQ(error.rfind("varnekpnp.dll was not loaded: the folder " + l.app.string(), 0), 0u)
      << error;
}

// The program's own library the card library needs is taken from beside it,
// judged as the card library is; without it the card library is refused
// (the loader would look for it on LD_LIBRARY_PATH: ScanCommand tests that).
TEST(LibraryTrust, TheOwnLibrariesALibraryNeedsAreJudgedBesideIt) {
  const struct {
    const char* what;
    std::function<void(const Layout&)> make;
    std::string said;  // the start of the reason
  } cases[] = {
      {"missing", [](const Layout& l) { fs::remove(l.app / "libquorvane_sim.so"); },
       "varnekpnp.dll was not loaded: it needs libquorvane_sim.so beside it in "},
      {"group-writable",
       [](const Layout& l) { ::chmod((l.app / "libquorvane_sim.so").c_str(), 0775); },
       "libquorvane_sim.so was not loaded: the library "},
  };
  for (const auto& c : cases) {
    const Layout l;
    for (const char* name : {"varnekpnp.dll", "libquorvane_sim.so"})
      fs::copy_file(fs::path(QUORVANE_APP_DIR) / name, l.app / name,
                    fs::copy_options::overwrite_existing);
    c.make(l);
    std::string error;
    EXPECT_FALSE(SharedLibrary::open(l.library, error)) << c.what;
    EXPECT_EQ(error.rfind(c.said, 0), 0u) << c.what << ": " << error;
  }
}

// The needed names read from the file itself; a file cut anywhere or not a
// library gives no name it does not hold and no crash.
TEST(LibraryTrust, NeededLibrariesAreReadFromTheFile) {
  std::ifstream in(fs::path(QUORVANE_APP_DIR) / "varnekpnp.dll", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::string> names = neededLibraries(bytes);
  EXPECT_NE(std::find(names.begin(), names.end(), "libquorvane_sim.so"), names.end());
  for (size_t cut = 0; cut < bytes.size(); cut += 997) {
    const std::vector<std::string> some = neededLibraries(std::string_view(bytes).substr(0, cut));
    for (const std::string& n : some)
      EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << cut;
  }
  EXPECT_TRUE(neededLibraries("code").empty());
  EXPECT_TRUE(neededLibraries(std::string(64, '\x7f')).empty());
}

}  // namespace
}  // namespace qv

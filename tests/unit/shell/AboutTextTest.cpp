// Help > About tells which libraries the application folder gave the
// program, from the libraries themselves.
#include <gtest/gtest.h>

#include <filesystem>

#include "MachineFolder.h"
#include "probe/LoadedProbeLibrary.h"
#include "servo/LoadedCardLibrary.h"
#include "shell/AboutText.h"

namespace qv {
namespace {

using Library = AboutFacts::Library;
namespace fs = std::filesystem;

TEST(AboutText, TellsTheSimulatedRealAndMissingLibrariesApart) {
  struct Case {
    const char* what;
    const char* card;   // the library copied in as varnekpnp.dll, or none
    const char* probe;  // the library copied in as fifo.dll, or none
    Library cardKind, probeKind;
    const char* cardLine;
    const char* probeLine;
  };
  const Case cases[] = {
      {"the simulated machine, ethernet probe", "varnekpnp.dll", "fifo.ethernet",
       Library::Simulated, Library::Simulated,
       "Card library varnekpnp.dll: the simulated machine",
       "Probe library fifo.dll: the simulated probe (ethernet variant)"},
      {"the real card's library, parallel probe", "pci/varnekpnp.dll", "fifo.parallel",
       Library::Real, Library::Simulated, "Card library varnekpnp.dll: a real device's library",
       "Probe library fifo.dll: the simulated probe (parallel variant)"},
      {"neither", nullptr, nullptr, Library::Missing, Library::Missing,
       "Card library varnekpnp.dll: not loaded (", "Probe library fifo.dll: not loaded ("},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const fs::path built = QUORVANE_APP_DIR;
    if (c.card) fs::copy_file(built / c.card, folder / "varnekpnp.dll");
    if (c.probe) fs::copy_file(built / c.probe, folder / "fifo.dll");
    // The simulated libraries find the machine's shared part beside them.
    fs::copy_file(built / "libquorvane_sim.so", folder / "libquorvane_sim.so");
    LoadedCardLibrary card(folder.path());
    LoadedProbeLibrary probe(folder.path());
    const AboutFacts facts = aboutFacts("Quorvane v1.0", card, probe, folder.path().string());
    EXPECT_EQ(facts.card, c.cardKind) << c.what;
    EXPECT_EQ(facts.probe, c.probeKind) << c.what;
    const std::string text = aboutText(facts);
    EXPECT_EQ(text.rfind("Quorvane v1.0\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("\n") + c.cardLine), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\n") + c.probeLine), std::string::npos) << text;
    EXPECT_NE(text.find("\nApplication folder: " + folder.path().string()), std::string::npos);
    if (c.cardKind == Library::Missing) {
      // The reason is the loader's, naming the file.
      EXPECT_NE(facts.cardError.find("varnekpnp.dll"), std::string::npos) << facts.cardError;
      EXPECT_NE(facts.probeError.find("fifo.dll"), std::string::npos) << facts.probeError;
    }
  }
}

}  // namespace
}  // namespace qv

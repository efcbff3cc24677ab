// The real card library's discovery and port code under a whole scan: its
// tests' build reaches the simulated machine's chips instead of the system's
// ports, on a PCI tree the test makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRun.h"
#include "FakePciTree.h"
#include "TempFolder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// An application folder whose card library is `library`, with a card.cfg
// that names the servo card of `tree`.
void cardFolder(const TempFolder& app, const fs::path& library) {
  copyProgram(app.path());
  fs::copy_file(library, app / "varnekpnp.dll", fs::copy_options::overwrite_existing);
  app.write("card.cfg", "' the servo card\r\nPCI vendor = &H10B5\r\nPCI device = &H9050\r\n");
}

// A shop PC's tree: the servo card's ports in its second I/O region.
void servoTree(const FakePciTree& tree) {
  tree.add("0000:02:00.0", 0x10ec, 0x8139, {{0, 0xd000, 256}});
  tree.add("0000:03:00.0", 0x10b5, 0x9050, {{1, 0xe000, 8}, {2, 0xe400, 16}});
}

std::string scanCommand(const TempFolder& app, const TempFolder& out, const std::string& env) {
  return env + " " + (app / "quorvane-cli").string() + " scan " + (out / "a.dat").string() +
         " --app-dir " + app.path().string();
}

TEST(PciCardScan, AScanThroughTheRealLibraryGivesTheSimulatedLibrarysFile) {
  TempFolder simApp, simOut, pciApp, pciOut;
  FakePciTree tree;
  servoTree(tree);
  copyProgram(simApp.path());
  cardFolder(pciApp, QUORVANE_PCI_SIM_CARD);
  ASSERT_EQ(run(scanCommand(simApp, simOut, ""), simOut), 0) << simOut.read("stderr.txt");
  const int code =
      run(scanCommand(pciApp, pciOut, "QUORVANE_SYSFS_ROOT=" + tree.path().string()), pciOut);
  ASSERT_EQ(code, 0) << pciOut.read("stderr.txt");
  const std::string simData = simOut.read("a.dat"), pciData = pciOut.read("a.dat");
  EXPECT_GT(simData.size(), 3000u);
  EXPECT_TRUE(simData == pciData) << "the data files differ";
  const std::string simText = simOut.read("stdout.txt"), pciText = pciOut.read("stdout.txt");
  EXPECT_NE(simText.find("Machine time: 53.0 seconds"), std::string::npos) << simText;
  EXPECT_NE(pciText.find("Machine time: 53.0 seconds"), std::string::npos) << pciText;
}

TEST(PciCardScan, APortFailureMidScanEndsAsAControllerFault) {
  FakePciTree tree;
  servoTree(tree);
  for (const char* fault : {"vanish", "short", "eperm"}) {
    TempFolder app, out;
    cardFolder(app, QUORVANE_PCI_SIM_CARD);
    // Thirty seconds of machine time is some rows into the default scan.
    const int code = run(scanCommand(app, out,
                                     "QUORVANE_SYSFS_ROOT=" + tree.path().string() +
                                         " QUORVANE_TEST_PORT_FAULT='" + fault + " 30'"),
                         out);
    const std::string err = out.read("stderr.txt");
    EXPECT_EQ(code, 1) << fault << "\n" << err;
    // The lost card's ports read &HFF: a wait sees every fault bit (a
    // position error) or a chip that stays busy, whichever it looks at first.
    const bool faultReported = err.find("Position error on axis #") != std::string::npos ||
                               err.find("The servo controller does not answer on axis #") !=
                                   std::string::npos;
    EXPECT_TRUE(faultReported) << fault << "\n" << err;
    EXPECT_NE(err.find("Scan Interrupted"), std::string::npos) << fault << "\n" << err;
  }
}

TEST(PciCardScan, WithoutTheCardTheScanStopsAtFailedToOpen) {
  TempFolder out;
  FakePciTree tree;
  servoTree(tree);
  struct Case {
    const char* cardCfg;  // nullptr: none
    std::string env;
    std::string message;
  } cases[] = {
      {nullptr, "", "Failed to open PCI PNP: no card.cfg in {app}: run quorvane-cli card to list "
                    "the PCI cards with I/O ports"},
      // This machine has no such card: the library looks in /sys.
      {"PCI vendor = &H10B5\r\nPCI device = &H9050\r\nPCI slot = 0000:7f:1f.7\r\n", "",
       "Failed to open PCI PNP: no PCI card 10b5:9050 "},
      {"PCI vendor = &H10B5\r\nPCI device = &H9050\r\nPort region = 1\r\n",
       "QUORVANE_SYSFS_ROOT=" + tree.path().string(),
       "Failed to open PCI PNP: I/O region 1 of the PCI card 10b5:9050 in 0000:03:00.0 has 8 "
       "ports, the card needs 16"},
  };
  for (const auto& c : cases) {
    TempFolder app;
    copyProgram(app.path());
    fs::copy_file(QUORVANE_PCI_CARD, app / "varnekpnp.dll", fs::copy_options::overwrite_existing);
    if (c.cardCfg) app.write("card.cfg", c.cardCfg);
    const int code = run(scanCommand(app, out, c.env), out);
    const std::string err = out.read("stderr.txt");
    std::string want = c.message;
    if (const auto at = want.find("{app}"); at != std::string::npos)
      want.replace(at, 5, app.path().string());
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find(want), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out / "a.dat"));
  }
}

}  // namespace
}  // namespace qv::test

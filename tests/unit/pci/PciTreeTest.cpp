/*
 * Checks how PCI devices are listed from a fake sysfs tree, how a card and one of its I/O regions
 * are chosen from a card configuration, and what each refusal says. The ShopTree fixture builds
 * five devices once. Its select helper parses the configuration text with CardConfig::fromText,
 * then passes it, the devices from listDevices and the tree root to selectCard. The helper shares
 * one error string with the tests. Further tests cover the sysfs root taken from the environment,
 * the port refusal texts and reading the active kernel lockdown mode.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "FakePciTree.h"
#include "pci/PciTree.h"
#include "pci/SystemPorts.h"

namespace qv::pci {
namespace {

using test::FakePciTree;

// The tree of a shop PC: a bridge, a network card with one small I/O region,
// the servo card (a small region 1 and the card's region 2), a second board
// of the same make, and a card with memory only.
class ShopTree : public ::testing::Test {
 protected:
  // Each add takes a slot, a vendor id, a device id and its regions as index, start and size. A
  // trailing false marks a region that is not I/O, which is why describe and selectCard never
  // report those regions.
  ShopTree() {
    tree.add("0000:00:00.0", 0x8086, 0x0d57, {});
    tree.add("0000:02:00.0", 0x10ec, 0x8139, {{0, 0xd000, 256}});
    // Region 0 is memory, region 1 holds only 8 ports and region 2 holds 16, so an unguided
    // selection has to pass over region 1 to reach region 2.
    tree.add("0000:03:00.0", 0x10b5, 0x9050, {{0, 0xfe000000, 128, false}, {1, 0xe000, 8}, {2, 0xe400, 16}});
    // This card has the same vendor and device id as the card in slot 03, so a configuration
    // without a PCI slot is ambiguous.
    tree.add("0000:04:00.0", 0x10b5, 0x9050, {{2, 0xc000, 32}});
    tree.add("0000:05:00.0", 0x1af4, 0x1041, {{0, 0xfd000000, 4096, false}});
  }
  // If the text does not parse, the helper returns nullopt and the reason is already in error.
  // Otherwise the result and the error come from selectCard.
  std::optional<CardSelection> select(const std::string& cfg) {
    const auto config = CardConfig::fromText(cfg, error);
    if (!config) return std::nullopt;
    return selectCard(*config, listDevices(tree.path()), tree.path(), error);
  }
  FakePciTree tree;
  std::string error;
};

// describe gives each range inclusively: start 0xe000 with 8 ports ends at 0xe000 + 8 - 1 = e007,
// and 0xe400 with 16 ports ends at e40f.
TEST_F(ShopTree, ListsEveryDeviceWithItsIoRegionsOnly) {
  const auto devices = listDevices(tree.path());
  // All five devices are listed, including the bridge and the memory-only card, which have no I/O
  // region.
  ASSERT_EQ(devices.size(), 5u);
  EXPECT_EQ(describe(devices[0]), "0000:00:00.0 8086:0d57 no I/O region");
  EXPECT_EQ(describe(devices[2]),
            "0000:03:00.0 10b5:9050 I/O regions 1 (e000-e007, 8 ports), 2 (e400-e40f, 16 ports)");
  EXPECT_EQ(describe(devices[4]), "0000:05:00.0 1af4:1041 no I/O region");
}

// In the second case the slot is given without its domain, and it still matches 0000:04:00.0.
TEST_F(ShopTree, SelectsTheNamedCardAndItsRegion) {
  struct Case {
    const char* cfg;
    const char* slot;
    int region;
    std::uint64_t start, size;
  } cases[] = {
      // The first I/O region of 16 ports or more, past the 8-port one.
      {"PCI slot = 0000:03:00.0\n", "0000:03:00.0", 2, 0xe400, 16},
      {"PCI slot = 04:00.0\n", "0000:04:00.0", 2, 0xc000, 32},
      {"PCI slot = 0000:03:00.0\nPort region = 2\n", "0000:03:00.0", 2, 0xe400, 16},
  };
  for (const auto& c : cases) {
    const auto card = select(std::string("PCI vendor = &H10B5\nPCI device = &H9050\n") + c.cfg);
    ASSERT_TRUE(card) << c.cfg << error;
    EXPECT_EQ(card->device.slot, c.slot);
    EXPECT_EQ(card->region.index, c.region);
    EXPECT_EQ(card->region.start, c.start);
    EXPECT_EQ(card->region.size(), c.size);
  }
  // Only one 10ec:8139 card exists, so no slot is needed, and its 256-port region meets the
  // 16-port minimum.
  const auto only = select("PCI vendor = &H10EC\nPCI device = &H8139\n");
  ASSERT_TRUE(only) << error;
  EXPECT_EQ(only->device.slot, "0000:02:00.0");
}

// The first message lists only the cards that have I/O ports, so slots 00 and 05 are left out. It
// also names the devices folder under the tree root that was passed in.
TEST_F(ShopTree, SaysWhyNoCardIsSelected) {
  struct Case {
    const char* cfg;
    const char* error;
  } cases[] = {
      {"PCI vendor = &H1234\nPCI device = &H5678\n",
       "no PCI card 1234:5678 (card.cfg) under {root}/bus/pci/devices; cards with I/O ports: "
       "0000:02:00.0 10ec:8139, 0000:03:00.0 10b5:9050, 0000:04:00.0 10b5:9050"},
      {"PCI vendor = &H10B5\nPCI device = &H9050\n",
       "2 PCI cards 10b5:9050 (0000:03:00.0, 0000:04:00.0): name one as PCI slot in card.cfg"},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPCI slot = 0000:07:00.0\n",
       "no PCI card 10b5:9050 in slot 0000:07:00.0 (card.cfg); it is in 0000:03:00.0, 0000:04:00.0"},
      {"PCI vendor = &H1AF4\nPCI device = &H1041\n",
       "the PCI card 1af4:1041 in 0000:05:00.0 has no I/O region of 16 ports or more; 0000:05:00.0 "
       "1af4:1041 no I/O region"},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPCI slot = 0000:03:00.0\nPort region = 0\n",
       "region 0 of the PCI card 10b5:9050 in 0000:03:00.0 is no I/O region (card.cfg Port region)"},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPCI slot = 0000:03:00.0\nPort region = 1\n",
       "I/O region 1 of the PCI card 10b5:9050 in 0000:03:00.0 has 8 ports, the card needs 16"},
  };
  for (const auto& c : cases) {
    // The error string is cleared so that a message from an earlier case cannot satisfy this
    // case's find.
    error.clear();
    EXPECT_FALSE(select(c.cfg)) << c.cfg;
    std::string want = c.error;
    if (const auto at = want.find("{root}"); at != std::string::npos)
      want.replace(at, 6, tree.path().string());
    EXPECT_NE(error.find(want), std::string::npos) << c.cfg << " -> " << error;
    // Every refusal has to fit in 255 characters.
    EXPECT_LE(error.size(), 255u) << error;
  }
}

// With no devices at all, the message says that no card has I/O ports instead of listing the
// cards.
TEST(PciTree, AnEmptyTreeSaysNoCardHasIoPorts) {
  FakePciTree tree;
  std::string error;
  const auto config = CardConfig::fromText("PCI vendor = &H10B5\nPCI device = &H9050\n", error);
  EXPECT_FALSE(selectCard(*config, listDevices(tree.path()), tree.path(), error));
  EXPECT_NE(error.find("no PCI card there has I/O ports"), std::string::npos) << error;
}

// sysfsRoot follows QUORVANE_SYSFS_ROOT while it is set and falls back to /sys once it is unset. A
// fake tree is never taken for the kernel's.
TEST(PciTree, TheRootMovesWithTheEnvironmentAndOnlySysfsIsTheKernels) {
  FakePciTree tree;
  ::setenv("QUORVANE_SYSFS_ROOT", tree.path().c_str(), 1);
  EXPECT_EQ(sysfsRoot(), tree.path());
  ::unsetenv("QUORVANE_SYSFS_ROOT");
  EXPECT_EQ(sysfsRoot(), "/sys");
  EXPECT_FALSE(isKernelTree(tree.path()));
}

// A test passes when the text starts with the expected words. EACCES on the resource file gives
// the permission advice whatever the port error is. A non-empty lockdown mode with EPERM gives the
// lockdown advice even when the file error is ENOENT. With no lockdown and no port error, ENOENT
// gives "cannot open" with the system's reason.
TEST(SystemPorts, EachRefusalSaysWhatToDo) {
  const std::filesystem::path file = "/sys/bus/pci/devices/0000:03:00.0/resource2";
  struct Case {
    int fileError, portError;
    const char* lockdown;
    const char* text;
  } cases[] = {
      {EACCES, EPERM, "", "permission denied for /sys/bus/pci/devices/0000:03:00.0/resource2: run as root, or install the udev rule and join the quorvane group, or give the program CAP_SYS_RAWIO (setcap cap_sys_rawio+ep)"},
      {EACCES, 0, "", "permission denied for"},
      {EPERM, EPERM, "integrity", "kernel lockdown (integrity) keeps every program from the card's ports (PCI resource files and ioperm); boot with lockdown=none"},
      {ENOENT, EPERM, "confidentiality", "kernel lockdown (confidentiality)"},
      {ENOENT, 0, "", "cannot open /sys/bus/pci/devices/0000:03:00.0/resource2: No such file or directory"},
  };
  for (const auto& c : cases) {
    const std::string text = refusalText(file, c.fileError, c.portError, c.lockdown);
    EXPECT_EQ(text.find(c.text), 0u) << text;
    EXPECT_LE(text.size(), 255u) << text;
  }
}

// With no lockdown file the mode is empty. The bracketed word is the mode in force, and "[none]"
// also gives an empty mode.
TEST(SystemPorts, ReadsTheLockdownModeInForce) {
  test::TempFolder root;
  EXPECT_EQ(lockdownMode(root.path()), "");
  std::filesystem::create_directories(root / "kernel/security");
  root.write("kernel/security/lockdown", "[none] integrity confidentiality\n");
  EXPECT_EQ(lockdownMode(root.path()), "");
  root.write("kernel/security/lockdown", "none [integrity] confidentiality\n");
  EXPECT_EQ(lockdownMode(root.path()), "integrity");
}

}  // namespace
}  // namespace qv::pci

// quorvane-cli card on a PCI tree the test makes: it finds and reads the
// named card and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRun.h"
#include "FakePciTree.h"
#include "TempFolder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Fixture: a fake PCI tree with three devices: one with no I/O region, one with region 0, and the
// card that card.cfg names, with regions 1 and 2; card keeps that third device's folder.
class CardCommand : public ::testing::Test {
 protected:
  CardCommand() {
    tree.add("0000:00:00.0", 0x8086, 0x0d57, {});
    tree.add("0000:02:00.0", 0x10ec, 0x8139, {{0, 0xd000, 256}});
    card = tree.add("0000:03:00.0", 0x10b5, 0x9050, {{1, 0xe000, 8}, {2, 0xe400, 16}});
    // What the card's ports read: statuses of axes 0 to 3, home switches at
    // 12, the input register at 14.
    std::string ports(16, '\0');
    // Only even ports are set. Each value is one the expected lines of the first test describe,
    // e.g. &H84 in port 0 must print as "trajectory complete, motor off".
    ports[0] = '\x84';
    ports[2] = '\x06';
    ports[4] = '\xA2';
    ports[6] = '\xFF';
    ports[12] = '\x05';
    ports[14] = '\x01';
    // Region 2's resource file holds these bytes, and the command reads the card's ports from it.
    tree.write("bus/pci/devices/0000:03:00.0/resource2", ports);
  }
  // Runs the built program in place with QUORVANE_SYSFS_ROOT at the fake tree; --app-dir points at
  // the test's folder for card.cfg, and an empty cardCfg writes no card.cfg, leaving the folder as
  // it is.
  int card_(const std::string& cardCfg) {
    if (!cardCfg.empty()) app.write("card.cfg", cardCfg);
    return run("QUORVANE_SYSFS_ROOT=" + tree.path().string() + " " + QUORVANE_APP_DIR +
                   "/quorvane-cli card --app-dir " + app.path().string(),
               out);
  }
  FakePciTree tree;
  fs::path card;
  TempFolder app, out;
};

TEST_F(CardCommand, FindsTheNamedCardAndReadsItsPortsWithoutWritingOne) {
  // Both devices' port files are captured before the run and compared after it, showing the
  // command wrote no port in either I/O region.
  const std::string before = readFile(card / "resource2"), otherBefore = readFile(
      tree.device("0000:02:00.0") / "resource0");
  const int code = card_("PCI vendor = &H10B5\r\nPCI device = &H9050\r\n");
  const std::string text = out.read("stdout.txt");
  EXPECT_EQ(code, 0) << text << out.read("stderr.txt");
  // Each piece is searched as a substring: the listing, the card.cfg match, the selection, the
  // udev line and the access note must appear in this order within the first piece, while the
  // status lines may stand anywhere.
  for (const std::string& line :
       {"PCI devices with I/O ports under " + tree.path().string() + "/bus/pci/devices:\n"
        "  0000:02:00.0 10ec:8139 I/O region 0 (d000-d0ff, 256 ports)\n"
        "  0000:03:00.0 10b5:9050 I/O regions 1 (e000-e007, 8 ports), 2 (e400-e40f, 16 ports)\n"
        "card.cfg names 10b5:9050\n"
        "Selected: the card in 0000:03:00.0, I/O region 2 (e400-e40f)\n"
        "For the quorvane group (installed package), the line of "
        "/etc/udev/rules.d/59-quorvane-card.rules:\n"
        "  SUBSYSTEM==\"pci\", ATTR{vendor}==\"0x10b5\", ATTR{device}==\"0x9050\", "
        "ENV{QUORVANE_CARD}=\"1\"\n"
        "Access: resource file " + (card / "resource2").string() +
            " (this process may read and write the ports)\n",
        std::string("  axis 0 status &H84 trajectory complete, motor off\n"),
        std::string("  axis 1 status &H06 command error, trajectory complete\n"),
        std::string("  axis 2 status &HA2 command error, excessive position error, motor off\n"),
        std::string("  axis 3 status &HFF busy, command error, trajectory complete, index pulse, "
                    "wrap-around, excessive position error, breakpoint reached, motor off\n"),
        std::string("  home switches &H05 axis 0 closed, axis 1 open, axis 2 closed, axis 3 open\n"),
        std::string("  input register &H01 the controller is not enabled\n")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  // The device without an I/O region is left out of the listing.
  EXPECT_EQ(text.find("8086:0d57"), std::string::npos);
  EXPECT_EQ(readFile(card / "resource2"), before);
  EXPECT_EQ(readFile(tree.device("0000:02:00.0") / "resource0"), otherBefore);
}

TEST_F(CardCommand, SaysWhyWhenNoCardCanBeRead) {
  struct Case {
    const char* cfg;
    std::string last;
  } cases[] = {
      {"", "no card.cfg in {app}: run quorvane-cli card to list the PCI cards with I/O ports\n"},
      {"PCI vendor = &H10B5\r\nPCI device = &H9054\r\n",
       "no PCI card 10b5:9054 (card.cfg) under {tree}/bus/pci/devices; cards with I/O ports: "
       "0000:02:00.0 10ec:8139, 0000:03:00.0 10b5:9050\n"},
  };
  for (const auto& c : cases) {
    // Exit 1 when no card can be read; the expected last line holds {app} and {tree}, replaced
    // below with the real paths.
    EXPECT_EQ(card_(c.cfg), 1) << c.cfg;
    std::string want = c.last;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{app}", app.path()},
                                     {"{tree}", tree.path()}})
      if (const auto at = want.find(key); at != std::string::npos) want.replace(at, key.size(), value);
    const std::string text = out.read("stdout.txt");
    ASSERT_GE(text.size(), want.size()) << text;
    // Only the end of standard output is compared, so the listing before it can change while the
    // final reason must match exactly.
    EXPECT_EQ(text.substr(text.size() - want.size()), want) << text;
  }
  // The resource file gone: the card is listed but cannot be read.
  fs::remove(card / "resource2");
  // card.cfg names the card, which is still listed, so the command reaches the opening of its
  // ports and fails there with exit 1.
  EXPECT_EQ(card_("PCI vendor = &H10B5\r\nPCI device = &H9050\r\n"), 1);
  EXPECT_NE(out.read("stdout.txt").find("The card library cannot open its ports: cannot open " +
                                        (card / "resource2").string()),
            std::string::npos)
      << out.read("stdout.txt");
}

}  // namespace
}  // namespace qv::test

/*
 * Checks PciCard against a fake sysfs PCI tree. The card is given an opener that records the
 * chosen slot and region and returns LoggedPorts. in and out take port numbers as offsets into the
 * region and refuse any outside it. The first failed access marks the card lost, with an error
 * naming slot, port and errno text. After that, accesses are counted as skipped until setup runs
 * again. ResourceFilePorts and openSystemPorts are checked directly on the tree's resource files.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "FakePciTree.h"
#include "pci/PciCard.h"
#include "pci/ResourceFilePorts.h"
#include "pci/SystemPorts.h"

namespace qv::pci {
namespace {

using test::FakePciTree;
using test::TempFolder;

// Ports that record what reaches them and fail from a given access on.
struct Log {
  std::vector<std::pair<char, std::uint32_t>> accesses;  // 'r' / 'w', offset
  std::vector<std::uint8_t> written;
  int skipped = 0;
  // failAt is compared with the zero-based index of the access.
  int failAt = -1;  // access number that fails, and every one after it
  int error = EPERM;
};

class LoggedPorts final : public PortAccess {
 public:
  explicit LoggedPorts(Log& log) : log_(log) {}
  int read(std::uint32_t offset, std::uint8_t& value) override {
    log_.accesses.push_back({'r', offset});
    // Each offset reads as offset + 0x40, so a returned value shows which port was read.
    value = static_cast<std::uint8_t>(offset + 0x40);
    return failing();
  }
  int write(std::uint32_t offset, std::uint8_t value) override {
    log_.accesses.push_back({'w', offset});
    // A failing write is still logged as an access but adds nothing to written.
    if (const int e = failing()) return e;
    log_.written.push_back(value);
    return 0;
  }
  void skipped() override { ++log_.skipped; }
  std::string name() const override { return "logged ports"; }

 private:
  int failing() const {
    // The access was already pushed, so size minus one is its own index.
    const int n = static_cast<int>(log_.accesses.size()) - 1;
    return log_.failAt >= 0 && n >= log_.failAt ? log_.error : 0;
  }
  Log& log_;
};

class CardOnTree : public ::testing::Test {
 protected:
  // The opener records what setup chose instead of touching hardware. The tree holds exactly one
  // matching card with a 16-port region 2 at 0xe400.
  CardOnTree()
      : card([this](const CardSelection& c, const OpenContext& context, std::string&) {
          opened = c;
          openedIn = context.folder;
          return std::make_unique<LoggedPorts>(log);
        }) {
    tree.add("0000:03:00.0", 0x10b5, 0x9050, {{2, 0xe400, 16}}, false);
    app.write("card.cfg", "PCI vendor = &H10B5\r\nPCI device = &H9050\r\n");
  }
  FakePciTree tree;
  TempFolder app;
  Log log;
  std::optional<CardSelection> opened;
  std::filesystem::path openedIn;
  PciCard card;
};

TEST_F(CardOnTree, OpensTheNamedCardEnablesItAndPassesPortsAsRegionOffsets) {
  ASSERT_EQ(card.setup(app.path(), tree.path()), 0) << card.error();
  EXPECT_EQ(opened->device.slot, "0000:03:00.0");
  EXPECT_EQ(opened->region.start, 0xe400u);
  EXPECT_EQ(openedIn, app.path());
  EXPECT_EQ(test::readFile(tree.device("0000:03:00.0") / "enable"), "1\n");
  // Port numbers are offsets: port 0 reads 0x40 and port 15 reads 0x4F.
  EXPECT_EQ(card.in(0), 0x40);
  EXPECT_EQ(card.in(15), 0x4F);
  card.out(14, 0x106);  // the low byte goes out
  card.out(3, 0x1F);
  EXPECT_EQ(log.written, (std::vector<std::uint8_t>{0x06, 0x1F}));
  // Two reads and two writes: every in-range call reached the ports exactly once.
  EXPECT_EQ(log.accesses.size(), 4u);
}

TEST_F(CardOnTree, PortsOutsideTheRegionAreRefusedNeverWritten) {
  ASSERT_EQ(card.setup(app.path(), tree.path()), 0) << card.error();
  // 16 is one past the 16-port region. Negative ports and 0x378 are outside too, so reads give
  // 0xFF and writes are dropped without an access.
  for (std::int16_t port : {std::int16_t(16), std::int16_t(-1), std::int16_t(0x378), std::int16_t(-32768)}) {
    EXPECT_EQ(card.in(port), 0xFF) << port;
    card.out(port, 1);
  }
  EXPECT_TRUE(log.accesses.empty());
  EXPECT_FALSE(card.lost());
}

TEST_F(CardOnTree, AFailedAccessLosesTheCardUntilItIsOpenedAgain) {
  struct Case {
    bool failOnWrite;
    int error;
    const char* text;
  } cases[] = {
      {true, EPERM, "writing port 4 through the logged ports failed (Operation not permitted)"},
      {false, EIO, "reading port 4 through the logged ports failed (Input/output error)"},
      {false, ENODEV, "reading port 4 through the logged ports failed (No such device)"},
  };
  for (const auto& c : cases) {
    log = Log{};
    ASSERT_EQ(card.setup(app.path(), tree.path()), 0) << card.error();
    card.out(0, 1);
    // The out(0, 1) above was access 0, so access 1, the next call, fails with this case's errno.
    log.failAt = 1;
    log.error = c.error;
    if (c.failOnWrite)
      card.out(4, 2);
    else
      EXPECT_EQ(card.in(4), 0xFF);
    EXPECT_TRUE(card.lost());
    EXPECT_EQ(card.error(), std::string("the card in 0000:03:00.0 stopped answering: ") + c.text);
    // Nothing reaches the card any more; its ports read as a bus nobody drives.
    card.out(14, 0);
    EXPECT_EQ(card.in(0), 0xFF);
    // Only the good write and the failed access were logged. The two later calls count as skipped.
    EXPECT_EQ(log.accesses.size(), 2u);
    EXPECT_EQ(log.skipped, 2);
    EXPECT_EQ(log.written, (std::vector<std::uint8_t>{1}));
  }
  log = Log{};
  // A fresh setup clears the lost state, and port 2 reads 0x42 again.
  ASSERT_EQ(card.setup(app.path(), tree.path()), 0);
  EXPECT_FALSE(card.lost());
  EXPECT_EQ(card.in(2), 0x42);
}

TEST_F(CardOnTree, AClosedOrUnopenedCardTouchesNothing) {
  // Before setup and after close, in returns 0xFF and out does nothing.
  EXPECT_EQ(card.in(0), 0xFF);
  card.out(0, 1);
  ASSERT_EQ(card.setup(app.path(), tree.path()), 0);
  card.close();
  EXPECT_EQ(card.in(0), 0xFF);
  card.out(0, 1);
  EXPECT_TRUE(log.accesses.empty());
}

TEST_F(CardOnTree, SetupFailsWithTheReasonAndOpensNoPorts) {
  TempFolder empty;
  EXPECT_EQ(card.setup(empty.path(), tree.path()), 1);
  EXPECT_EQ(card.error(), "no card.cfg in " + empty.path().string() +
                              ": run quorvane-cli card to list the PCI cards with I/O ports");
  // A second card with the same vendor and device makes the choice ambiguous. setup returns 1 and
  // never calls the opener.
  tree.add("0000:04:00.0", 0x10b5, 0x9050, {{2, 0xc000, 16}});
  EXPECT_EQ(card.setup(app.path(), tree.path()), 1);
  EXPECT_NE(card.error().find("2 PCI cards 10b5:9050"), std::string::npos) << card.error();
  EXPECT_FALSE(opened);
  EXPECT_EQ(card.in(0), 0xFF);
}

TEST(ResourceFilePorts, ReadsAndWritesOneByteAtThePortsOffset) {
  FakePciTree tree;
  const auto dir = tree.add("0000:03:00.0", 0x10b5, 0x9050, {{1, 0xe000, 16}});
  auto ports = ResourceFilePorts::open(dir / "resource1", true);
  ASSERT_TRUE(ports);
  EXPECT_EQ(ports->write(14, 0x86), 0);
  std::uint8_t v = 0;
  EXPECT_EQ(ports->read(14, v), 0);
  EXPECT_EQ(v, 0x86);
  // The file grows to 16 bytes with 0x86 at offset 14.
  EXPECT_EQ(test::readFile(dir / "resource1"), std::string(14, '\0') + "\x86" + '\0');
  // Past the end of the file nothing is read: a short read.
  EXPECT_EQ(ports->read(16, v), EIO);
  EXPECT_FALSE(ResourceFilePorts::open(dir / "resource5", false));
  EXPECT_EQ(errno, ENOENT);
}

TEST(SystemPorts, OnACopiedTreeOnlyTheResourceFileIsTried) {
  FakePciTree tree;
  const auto dir = tree.add("0000:03:00.0", 0x10b5, 0x9050, {{1, 0xe000, 16}});
  std::string error;
  const auto config = CardConfig::fromText("PCI vendor = &H10B5\nPCI device = &H9050\n", error);
  auto card = selectCard(*config, listDevices(tree.path()), tree.path(), error);
  ASSERT_TRUE(card) << error;
  auto ports = openSystemPorts(*card, tree.path(), false, error);
  ASSERT_TRUE(ports) << error;
  EXPECT_EQ(ports->name(), "resource file " + (dir / "resource1").string());
  // Without the file, ioperm is not tried on this copy's addresses.
  std::filesystem::remove(dir / "resource1");
  EXPECT_FALSE(openSystemPorts(*card, tree.path(), false, error));
  EXPECT_EQ(error, "cannot open " + (dir / "resource1").string() + ": No such file or directory");
}

}  // namespace
}  // namespace qv::pci

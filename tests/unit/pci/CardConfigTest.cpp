/*
 * Checks how card.cfg text becomes a CardConfig. CardConfig::fromText turns key/value lines into
 * vendor, device, optional slot and optional port region. It reports refusals through an error
 * string that quotes the offending line. CardConfig::load finds the file in a folder, refuses a
 * missing file or one that is not a regular file, and passes the text on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"
#include "pci/CardConfig.h"

namespace qv::pci {
namespace {

// Keys match in any case and with any spacing. Hex may be written &H, 0x or bare, and lines may
// end in CRLF or LF. Lines starting with an apostrophe are skipped. A slot without a domain gains
// 0000: and is lowercased, and empty slot or region values count as absent.
TEST(CardConfig, ReadsTheCardAsAUserWritesIt) {
  struct Case {
    const char* text;
    std::uint16_t vendor, device;
    const char* slot;
    int region;  // -1: none
  } cases[] = {
      {"PCI vendor = &H10B5\r\nPCI device = &H9050\r\n", 0x10b5, 0x9050, "", -1},
      {"pci VENDOR=0x10b5\npci device =  0X9050 \n", 0x10b5, 0x9050, "", -1},
      {"' the shop's card\r\nPCI vendor = 10b5\r\nPCI device = 9050\r\nPCI slot = 0000:03:00.0\r\n",
       0x10b5, 0x9050, "0000:03:00.0", -1},
      {"PCI vendor = &HFFFF\nPCI device = &H1\nPCI slot = 04:0A.1\nPort region = 2\n", 0xffff, 0x0001,
       "0000:04:0a.1", 2},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPCI slot = \nPort region =\n", 0x10b5, 0x9050, "",
       -1},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto config = CardConfig::fromText(c.text, error);
    ASSERT_TRUE(config) << c.text << error;
    EXPECT_EQ(config->vendor, c.vendor) << c.text;
    EXPECT_EQ(config->device, c.device) << c.text;
    EXPECT_EQ(config->slot, c.slot) << c.text;
    EXPECT_EQ(config->region.value_or(-1), c.region) << c.text;
  }
}

// The error is checked as a substring, so some cases pin only the start of the message. A
// commented-out vendor line counts as no vendor, five hex digits overflow 16 bits, function 8 is
// out of range, and regions stop at 5.
TEST(CardConfig, RefusesWhatItCannotUseWithTheLineItStumbledOn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "card.cfg names no PCI vendor: run quorvane-cli card"},
      {"' PCI vendor = &H10B5\nPCI device = &H9050\n", "card.cfg names no PCI vendor"},
      {"PCI vendor = &H10B5\n", "card.cfg names no PCI device"},
      {"PCI vendor = PLX\nPCI device = &H9050\n",
       "card.cfg: \"PCI vendor = PLX\" should be a hexadecimal number such as &H10B5 or 0x10b5"},
      {"PCI vendor = &H10B50\nPCI device = &H9050\n", "\"PCI vendor = &H10B50\" should be"},
      {"PCI vendor = &H10B5\nPCI device = 0x\n", "\"PCI device = 0x\" should be"},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPCI slot = 3\n",
       "\"PCI slot = 3\" should be a slot such as 0000:03:00.0"},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPCI slot = 0000:03:00.8\n", "\"PCI slot ="},
      {"PCI vendor = &H10B5\nPCI device = &H9050\nPort region = 6\n",
       "\"Port region = 6\" should be a region number from 0 to 5"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(CardConfig::fromText(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(CardConfig, AFolderWithoutCardCfgNamesNoCard) {
  test::TempFolder folder;
  std::string error;
  EXPECT_FALSE(CardConfig::load(folder.path(), error));
  EXPECT_EQ(error, "no card.cfg in " + folder.path().string() +
                       ": run quorvane-cli card to list the PCI cards with I/O ports");
  // CARD.CFG in upper case is found as card.cfg.
  folder.write("CARD.CFG", "PCI vendor = &H10B5\r\nPCI device = &H9050\r\n");
  const auto config = CardConfig::load(folder.path(), error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->device, 0x9050);
}

// A card.cfg that is not a file is refused for what it is, never waited on;
// one that Notepad saved with a byte order mark reads as any other.
TEST(CardConfig, ACardCfgThatIsNoFileIsRefusedWithWhatItIs) {
  test::TempFolder folder;
  // A FIFO would block a plain read. load must recognise it and return, not hang.
  ASSERT_EQ(mkfifo((folder / "card.cfg").c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(CardConfig::load(folder.path(), error));
  EXPECT_EQ(error, "card.cfg is a named pipe, not a file");
  std::filesystem::remove(folder / "card.cfg");
  // The UTF-8 byte order mark ahead of the first key is skipped.
  folder.write("card.cfg", "\xEF\xBB\xBFPCI vendor = &H10B5\r\nPCI device = &H9050\r\n");
  const auto config = CardConfig::load(folder.path(), error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->vendor, 0x10B5);
}

}  // namespace
}  // namespace qv::pci

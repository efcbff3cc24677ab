/*
 * Checks the probe reading helpers on hand-built measurement records with a 20 to 60 mm lens
 * range. probeReadout decides validity, turns millimetres into inch text and gives the marker
 * distance. readingFault gives the reason in words, and the text must read back as a number
 * through val.
 */
#include <gtest/gtest.h>

#include "jog/ProbeReadout.h"
#include "probe/ProbeStatus.h"
#include "text/NumberText.h"

namespace qv {
namespace {

TEST(ProbeReadout, ValidOnlyInsideTheLensRangeWithStatusZero) {
  struct Case {
    bool readOk;
    float distance;
    std::uint8_t status;
    bool valid;
    const char* text;
    float marker;
  };
  // Lens range 20 .. 60 mm; the middle is 40.
  const Case cases[] = {
      {true, 25.4f, 0, true, "1.000", 25.4f},  {true, 20.0f, 0, true, "0.787", 20.0f},
      {true, 60.0f, 0, true, "2.362", 60.0f},  {true, 19.9f, 0, false, "???", 40.0f},
      {true, 60.1f, 0, false, "???", 40.0f},   {true, 30.0f, 5, false, "5", 40.0f},
      {false, 30.0f, 0, false, "???", 40.0f},  {false, 30.0f, 3, false, "3 (no return)", 40.0f},
      {true, 30.0f, 1, false, "1 (too near)", 40.0f}, {true, 30.0f, 2, false, "2 (too far)", 40.0f},
  };
  for (const auto& c : cases) {
    MeasurementRecord r{};
    r.distance = c.distance;
    r.status = c.status;
    // 25.4 mm gives "1.000" in. Any invalid reading puts the marker at the lens middle, (20 + 60)
    // / 2 = 40, whatever the distance was.
    const ProbeReadout p = probeReadout(c.readOk, r, 20.0f, 60.0f);
    EXPECT_EQ(p.valid, c.valid) << c.distance << " " << int(c.status);
    EXPECT_EQ(p.text, c.text) << c.distance << " " << int(c.status);
    EXPECT_EQ(p.distance, c.marker) << c.distance << " " << int(c.status);
  }
}

// Why a reading cannot be used, as the scan's corner question words it.
TEST(ProbeReadout, ReadingFaultsInWords) {
  struct Case {
    bool readOk;
    float distance;
    std::uint8_t status;
    const char* words;
  };
  const Case cases[] = {
      {true, 40.0f, 0, ""},          {true, 20.0f, 0, ""},          {true, 60.0f, 0, ""},
      {true, 19.9f, 0, "too near"},  {true, 60.1f, 0, "too far"},   {true, 40.0f, 1, "too near"},
      {true, 40.0f, 2, "too far"},   {true, 40.0f, 3, "no return"}, {true, 40.0f, 7, "status 7"},
      {false, 40.0f, 0, "no answer"},
  };
  for (const auto& c : cases) {
    MeasurementRecord r{};
    r.distance = c.distance;
    r.status = c.status;
    // An empty string means the reading is usable. The range ends 20 and 60 are still inside.
    EXPECT_EQ(readingFault(c.readOk, r, 20.0f, 60.0f), c.words)
        << c.readOk << " " << c.distance << " " << int(c.status);
  }
}

TEST(ProbeReadout, TextReadsBackAsTheReadingInInches) {
  MeasurementRecord r{};
  r.distance = 38.1f;
  // 38.1 mm / 25.4 = 1.5 in.
  EXPECT_DOUBLE_EQ(val(probeReadout(true, r, 0, 100).text), 1.5);
  // Zeroing Z on an invalid reading takes the code, with or without its words.
  r.status = 2;
  // "2 (too far)" reads back as 2 through val's leading number.
  EXPECT_DOUBLE_EQ(val(probeReadout(true, r, 0, 100).text), 2);
}

}  // namespace
}  // namespace qv

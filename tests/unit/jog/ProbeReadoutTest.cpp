#include <gtest/gtest.h>

#include "jog/ProbeReadout.h"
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
      {false, 30.0f, 0, false, "???", 40.0f},  {false, 30.0f, 3, false, "3", 40.0f},
  };
  for (const auto& c : cases) {
    MeasurementRecord r{};
    r.distance = c.distance;
    r.status = c.status;
    const ProbeReadout p = probeReadout(c.readOk, r, 20.0f, 60.0f);
    EXPECT_EQ(p.valid, c.valid) << c.distance << " " << int(c.status);
    EXPECT_EQ(p.text, c.text) << c.distance << " " << int(c.status);
    EXPECT_EQ(p.distance, c.marker) << c.distance << " " << int(c.status);
  }
}

TEST(ProbeReadout, TextReadsBackAsTheReadingInInches) {
  MeasurementRecord r{};
  r.distance = 38.1f;
  EXPECT_DOUBLE_EQ(val(probeReadout(true, r, 0, 100).text), 1.5);
}

}  // namespace
}  // namespace qv

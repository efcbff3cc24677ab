#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>

#include "TempFolder.h"
#include "sim/Surface.h"

namespace qv::sim {
namespace {

// A 4 x 3 image whose grey level grows by 20 a column and by 60 a row.
const unsigned char kGrey[3][4] = {{0, 20, 40, 60}, {60, 80, 100, 120}, {120, 140, 160, 180}};

SurfaceSettings imageAt(const std::filesystem::path& file) {
  return {SurfaceKind::Image, file, 1.0, 2.0, 0.4, 0.3, -0.1, 0.155};
}

// The centre of pixel (column c, row r), row 0 at the top (far side in Y).
double xAt(int c) {
  return 1.0 + (c + 0.5) * 0.1;
}
double yAt(int r) {
  return 2.0 + 0.3 - (r + 0.5) * 0.1;
}

TEST(Surface, GreyImagesGiveHeightsAtTheirPixelCentres) {
  test::TempFolder folder;
  std::string pgm = "P5\n# made by the test\n4 3\n255\n";
  for (const auto& row : kGrey)
    for (unsigned char v : row) pgm += static_cast<char>(v);
  folder.write("relief.pgm", pgm);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 3;
  image.format = PNG_FORMAT_GRAY;
  ASSERT_TRUE(
      png_image_write_to_file(&image, (folder / "relief.PNG").c_str(), 0, kGrey, 0, nullptr));
  for (const char* name : {"relief.pgm", "relief.PNG"}) {
    SCOPED_TRACE(name);
    const Surface s(imageAt(folder / name));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(s.height(xAt(c), yAt(r)), -0.1 + kGrey[r][c] / 255.0 * 0.255, 1e-4);
    // Halfway between two pixel centres, halfway between their heights.
    EXPECT_NEAR(s.height(xAt(0) + 0.05, yAt(0)), -0.1 + 10 / 255.0 * 0.255, 1e-4);
    EXPECT_DOUBLE_EQ(s.height(0.5, 2.1), -0.1) << "outside the image: the table";
    EXPECT_FALSE(s.hole(xAt(1), yAt(1)));
  }
}

TEST(Surface, UnreadableImagesAreReported) {
  test::TempFolder folder;
  folder.write("bad.pgm", "P5\n4 3\n");
  folder.write("bad.png", "not a png");
  for (const char* name : {"missing.pgm", "bad.pgm", "bad.png"}) {
    SCOPED_TRACE(name);
    try {
      Surface s(imageAt(folder / name));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(Surface, DemonstrationReliefHasPlaqueGroovesDomeAndHole) {
  const Surface s(SurfaceSettings{});  // 0.3 x 0.3 in at the origin
  auto at = [&s](double u, double v) { return s.height(u * 0.3, v * 0.3); };
  EXPECT_DOUBLE_EQ(at(0.03, 0.5), 0) << "table around the plaque";
  EXPECT_DOUBLE_EQ(at(0.5, 0.2), Surface::kPlaque);
  EXPECT_GT(at(0.11, 0.5), 0);
  EXPECT_LT(at(0.11, 0.5), Surface::kPlaque) << "bevel";
  EXPECT_NEAR(at(0.33, 0.42), Surface::kPlaque - Surface::kGroove, 1e-9) << "bottom of the Q";
  EXPECT_NEAR(at(0.74, 0.24), Surface::kPlaque + Surface::kDome, 1e-9) << "top of the dome";
  EXPECT_TRUE(s.hole(0.24 * 0.3, 0.24 * 0.3));
  EXPECT_FALSE(s.hole(0.5 * 0.3, 0.2 * 0.3));
}

}  // namespace
}  // namespace qv::sim

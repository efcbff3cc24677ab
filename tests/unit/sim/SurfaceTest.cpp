#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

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

// A PNG whose header declares `width` x `height` grey pixels and whose data
// holds only the first rows (libpng writes them, the rest is cut off).
std::string pngDeclaring(png_uint_32 width, png_uint_32 height, std::size_t keepBytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_GRAY;
  const std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, 128);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  return bytes.substr(0, keepBytes);
}

// Headers that declare more than the data holds, or more than a surface can
// be, and samples that lie: each refused with its reason, before a grid of
// the declared size is allocated.
TEST(Surface, ImagesThatLieAboutTheirSizeOrSamplesAreRefused) {
  test::TempFolder folder;
  // 16 million pixels in 200 bytes: no deflate packs that tightly.
  const std::string cutPng = pngDeclaring(4000, 4000, 200);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"big.pgm", "P5\n20000 20000\n255\nabcdefgh", "width 20000 is above 16384"},
      {"large.pgm", "P5\n9000 9000\n255\nabcdefgh", "9000 x 9000 pixels is too large"},
      {"short.pgm", "P5\n4000 4000\n255\nabcdefgh", "cut short"},
      {"short16.pgm", "P5\n2 1\n65535\nabc", "cut short"},
      {"wrap.pgm", "P5\n4294967298 1\n255\nab", "width 4294967298 is above 16384"},
      {"huge.pgm", "P5\n99999999999999999999 1\n255\nab", "is above 16384"},
      {"over.pgm", "P2\n2 1\n10\n5 99999\n", "sample 99999 is above the maximum value 10"},
      {"over5.pgm", "P5\n2 1\n100\n\x05\xC8", "sample 200 is above the maximum value 100"},
      {"shortplain.pgm", "P2\n3000 3000\n255\n1 2 3\n", "cut short"},
      {"letters.pgm", "P2\n2 1\n10\n5 x\n", "sample \"x\" is not a number"},
      {"zero.pgm", "P5\n0 4\n255\n", "no pixels"},
      {"nomax.pgm", "P5\n2 1\n0\nab", "maximum value must be 1 to 65535"},
      {"big.png", pngDeclaring(40000, 2, 100), "too large"},
      {"short.png", cutPng, "cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write(c.name, c.bytes);
    try {
      Surface s(imageAt(folder / c.name));
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(std::string(c.name) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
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

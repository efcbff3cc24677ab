#include "sim/GreyImage.h"

#include <png.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace qv::sim {

namespace {

[[noreturn]] void refuse(const std::string& name, const std::string& why) {
  throw std::runtime_error(name + ": " + why);
}

// The size a header declares, refused before anything is allocated for it.
void checkSize(const std::string& name, unsigned long long columns, unsigned long long rows) {
  if (columns == 0 || rows == 0) refuse(name, "the image has no pixels");
  if (columns > GreyImage::kMaxSide || rows > GreyImage::kMaxSide ||
      columns * rows > static_cast<unsigned long long>(GreyImage::kMaxPixels))
    refuse(name, "an image of " + std::to_string(columns) + " x " + std::to_string(rows) +
                     " pixels is too large (at most " + std::to_string(GreyImage::kMaxSide) +
                     " on a side and 8192 x 8192 in all)");
}

// The tokens and numbers of a PGM header or of a plain (P2) image.
class PgmText {
 public:
  PgmText(std::string_view data, const std::string& name) : data_(data), name_(name) {}

  std::string_view token() {
    for (;;) {
      while (at_ < data_.size() && std::isspace(static_cast<unsigned char>(data_[at_]))) ++at_;
      if (at_ < data_.size() && data_[at_] == '#') {
        while (at_ < data_.size() && data_[at_] != '\n') ++at_;
        continue;
      }
      break;
    }
    const std::size_t start = at_;
    while (at_ < data_.size() && !std::isspace(static_cast<unsigned char>(data_[at_]))) ++at_;
    return data_.substr(start, at_ - start);
  }
  // A decimal number; anything that is not one, or one beyond `limit`, is refused.
  unsigned long long number(const char* what, unsigned long long limit) {
    const std::string_view t = token();
    if (t.empty()) refuse(name_, "PGM image is cut short");
    unsigned long long v = 0;
    for (char c : t) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        refuse(name_, std::string("the PGM ") + what + " \"" + std::string(t) + "\" is not a number");
      v = v * 10 + static_cast<unsigned>(c - '0');
      if (v > limit)
        refuse(name_, std::string("the PGM ") + what + " " + std::string(t) + " is above " +
                          std::to_string(limit));
    }
    return v;
  }
  std::size_t at() const { return at_; }
  void skip(std::size_t n) { at_ += n; }

 private:
  std::string_view data_;
  const std::string& name_;
  std::size_t at_ = 0;
};

}  // namespace

GreyImage GreyImage::fromPgm(std::string_view data, const std::string& name) {
  PgmText text(data, name);
  const std::string_view magic = text.token();
  if (magic != "P5" && magic != "P2") refuse(name, "not a PGM image (P2 or P5)");
  const auto columns = text.number("width", kMaxSide);
  const auto rows = text.number("height", kMaxSide);
  checkSize(name, columns, rows);
  const auto maxval = text.number("maximum value", 65535);
  if (maxval == 0) refuse(name, "the PGM maximum value must be 1 to 65535");
  const std::size_t count = static_cast<std::size_t>(columns * rows);
  GreyImage g;
  g.columns = static_cast<int>(columns);
  g.rows = static_cast<int>(rows);
  const float scale = 1.0f / static_cast<float>(maxval);
  if (magic == "P2") {
    // Each value takes at least a digit and a blank: a file too short for the
    // count is refused before the heights are allocated.
    if (data.size() - text.at() < 2 * count - 1) refuse(name, "PGM image is cut short");
    g.values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto v = text.number("sample", 4294967295ull);
      if (v > maxval)
        refuse(name, "the PGM sample " + std::to_string(v) + " is above the maximum value " +
                         std::to_string(maxval));
      g.values[i] = static_cast<float>(v) * scale;
    }
    return g;
  }
  // A single blank separates the maximum value from the samples.
  if (text.at() >= data.size()) refuse(name, "PGM image is cut short");
  text.skip(1);
  const std::size_t bytes = maxval > 255 ? 2 : 1;
  if ((data.size() - text.at()) / bytes < count) refuse(name, "PGM image is cut short");
  g.values.resize(count);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + text.at());
  for (std::size_t i = 0; i < count; ++i, p += bytes) {
    const unsigned v = bytes == 2 ? (p[0] << 8) | p[1] : p[0];
    if (v > maxval)
      refuse(name, "the PGM sample " + std::to_string(v) + " is above the maximum value " +
                       std::to_string(maxval));
    g.values[i] = static_cast<float>(v) * scale;
  }
  return g;
}

GreyImage GreyImage::fromPng(std::string_view data, const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    refuse(name, image.message);
  struct Release {
    png_image* image;
    ~Release() { png_image_free(image); }
  } release{&image};
  checkSize(name, image.width, image.height);
  // Grey levels as stored: 16-bit files stay 16-bit (libpng takes them as
  // linear), 8-bit files stay 8-bit without a gamma conversion.
  const bool deep = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
  image.format = deep ? PNG_FORMAT_LINEAR_Y : PNG_FORMAT_GRAY;
  const std::size_t size = PNG_IMAGE_SIZE(image);
  // Deflate packs at most 1032 bytes into one: fewer bytes than that cannot
  // hold the pixels the header declares.
  if (size / 1032 > data.size()) refuse(name, "PNG image is cut short");
  std::vector<unsigned char> pixels(size);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    refuse(name, image.message);
  GreyImage g;
  g.columns = static_cast<int>(image.width);
  g.rows = static_cast<int>(image.height);
  const std::size_t count = static_cast<std::size_t>(g.columns) * g.rows;
  g.values.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (deep) {
      png_uint_16 v;
      std::memcpy(&v, pixels.data() + 2 * i, sizeof v);
      g.values[i] = v / 65535.0f;
    } else {
      g.values[i] = pixels[i] / 255.0f;
    }
  }
  return g;
}

}  // namespace qv::sim

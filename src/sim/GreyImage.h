#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

// A grey-scale height image as the simulated surface reads it: PGM (P2 or
// P5, 8 or 16 bits) or PNG. Values run from 0 (black) to 1 (white), row 0 at
// the top.
struct GreyImage {
  // The largest image taken: a side of at most kMaxSide pixels and at most
  // kMaxPixels in all (a gigabyte of heights would be no workpiece anyone scans).
  static constexpr long kMaxSide = 16384;
  static constexpr long kMaxPixels = 8192L * 8192L;

  int columns = 0, rows = 0;
  std::vector<float> values;

  // Reads the bytes of an image file; `name` starts every error text. Throws
  // std::runtime_error with the reason when the image cannot be used. Nothing
  // is allocated beyond what the bytes can fill.
  static GreyImage fromPgm(std::string_view bytes, const std::string& name);
  static GreyImage fromPng(std::string_view bytes, const std::string& name);
};

}  // namespace qv::sim

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qv {

// One probe sample as the probe library lays it out (16 bytes, little-endian).
struct MeasurementRecord {
  std::uint8_t reserved0[4];
  float distance;         // millimetres
  std::uint16_t quality;  // 1024 = 100 %
  std::uint8_t reserved1[4];
  std::uint8_t status;    // 0 = valid measurement
  std::uint8_t reserved2;
};
static_assert(sizeof(MeasurementRecord) == 16);
static_assert(offsetof(MeasurementRecord, distance) == 4);
static_assert(offsetof(MeasurementRecord, quality) == 8);
static_assert(offsetof(MeasurementRecord, status) == 14);

// A lens of the probe controller (108 bytes on the library's side):
//   0-1 focal value (int16), 2-33 short name (NUL-padded), 34-37 minimum and
//   38-41 maximum working distance (float, millimetres), the rest reserved.
struct LensRecord {
  std::uint8_t bytes[108];

  static constexpr int kNameOffset = 2;
  static constexpr int kNameLength = 32;
  static constexpr int kMinOffset = 34;
  static constexpr int kMaxOffset = 38;

  std::int16_t focal() const { return get<std::int16_t>(0); }
  std::string name() const {
    const char* p = reinterpret_cast<const char*>(bytes + kNameOffset);
    return std::string(p, strnlen(p, kNameLength));
  }
  float minDistance() const { return get<float>(kMinOffset); }
  float maxDistance() const { return get<float>(kMaxOffset); }

  template <typename T>
  T get(int offset) const {
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
  template <typename T>
  void set(int offset, T v) {
    std::memcpy(bytes + offset, &v, sizeof v);
  }
};
static_assert(sizeof(LensRecord) == 108);

}  // namespace qv

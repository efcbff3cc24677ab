#pragma once

#include <QColor>
#include <QRect>
#include <cmath>
#include <cstdint>

namespace qv {

// The forms are laid out in twips, at 15 twips a pixel.
inline int px(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }
inline QRect pxRect(double left, double top, double width, double height) {
  return {px(left), px(top), px(width), px(height)};
}
// A colour written &H00BBGGRR&.
inline QColor bgr(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace qv

#pragma once

namespace qv {

// The preview window as the scan draws on it: the window or nothing.
class PreviewCanvas {
 public:
  virtual ~PreviewCanvas() = default;
  virtual void clear() = 0;
  // Sets the pixel at the projected point (sx, sy) to yellow.
  virtual void plot(double sx, double sy) = 0;
};

// Where no preview window exists.
class NoPreview final : public PreviewCanvas {
 public:
  void clear() override {}
  void plot(double, double) override {}
};

}  // namespace qv

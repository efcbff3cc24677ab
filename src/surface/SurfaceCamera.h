#pragma once

#include <array>

namespace qv {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A point of the view: x and y from -1 (left, bottom) to 1 (right, top),
// depth from -1 (nearest) to 1, as OpenGL's normalised device coordinates.
struct ViewCoords {
  double x = 0, y = 0, depth = 0;
};

// A ray through the view from the eye's side into the scene.
struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

// How the surface view looks at the mesh: an orthographic camera turning
// about the vertical (`yaw`) and tilting down to it (`pitch`, 90 degrees is
// straight down), centred on `target`, showing `halfHeight` world units from
// the middle of the view to its top edge. World units are inches: X along the
// scan line, Y along the step axis, Z up (already exaggerated). The scene is
// the box from `boxMin` to `boxMax`.
class SurfaceCamera {
 public:
  static constexpr double kPi = 3.14159265358979323846;
  static constexpr double kMinPitch = 5 * kPi / 180;
  static constexpr double kMaxPitch = kPi / 2;

  void setScene(Vec3 boxMin, Vec3 boxMax) { boxMin_ = boxMin, boxMax_ = boxMax; }
  // Width over height of the view in pixels.
  void setAspect(double aspect) { aspect_ = aspect > 0 ? aspect : 1; }

  // The whole box in the view, its middle in the middle, a small margin.
  void fit();
  // Straight down, X to the right and Y up, fitted.
  void top();
  // From the front left corner, 35.26 degrees down (the cube's diagonal), fitted.
  void isometric();

  // A drag of (dx, dy) pixels in a view `viewHeight` pixels high. Turning:
  // a drag across the whole height turns the scene half a turn; right turns
  // it to the right, down tilts the view towards looking from above.
  void turn(double dx, double dy, double viewHeight);
  // Panning: the scene follows the pointer.
  void pan(double dx, double dy, double viewHeight);
  // Zooms in by `factor` (> 1 in, < 1 out) keeping the scene point under the
  // view point (x, y) where it is.
  void zoomAbout(double factor, double x, double y);

  // World to the view, and the column-major matrix OpenGL takes for it.
  ViewCoords project(Vec3 p) const;
  std::array<float, 16> matrix() const;
  // The ray whose points all fall on view point (x, y).
  Ray ray(double x, double y) const;

  double yaw() const { return yaw_; }
  double pitch() const { return pitch_; }
  double halfHeight() const { return halfHeight_; }
  Vec3 target() const { return target_; }
  void setTarget(Vec3 target) { target_ = target; }
  // The camera's axes: right and up on the screen, and back towards the eye.
  Vec3 right() const;
  Vec3 up() const;
  Vec3 back() const;

 private:
  // Half the depth the view keeps: the whole box from wherever the target is.
  double depthReach() const;

  Vec3 boxMin_, boxMax_{1, 1, 1};
  double aspect_ = 1;
  double yaw_ = -kPi / 4;
  double pitch_ = 0.6154797086703874;  // asin(1 / sqrt(3))
  double halfHeight_ = 1;
  Vec3 target_{0.5, 0.5, 0.5};
};

}  // namespace qv

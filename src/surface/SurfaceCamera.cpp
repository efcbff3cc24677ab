/*
 * Implements the orthographic camera. The axes follow from yaw and pitch; fit sizes halfHeight to
 * the box's corners; and turn, pan and zoomAbout change the angles, the target and halfHeight.
 * project, matrix and ray all map through the same right, up and back axes, scaled by halfHeight,
 * aspect and depthReach, so a picking ray falls where matrix draws.
 */
#include "surface/SurfaceCamera.h"

#include <algorithm>
#include <cmath>

namespace qv {

Vec3 SurfaceCamera::right() const { return {std::cos(yaw_), std::sin(yaw_), 0}; }
Vec3 SurfaceCamera::back() const {
  // At yaw 0 and pitch 90 degrees, back is (0, 0, 1), up towards the eye, and up() works out to
  // (0, 1, 0), which gives Y up on the screen. right stays horizontal at any pitch.
  return {std::cos(pitch_) * std::sin(yaw_), -std::cos(pitch_) * std::cos(yaw_), std::sin(pitch_)};
}
Vec3 SurfaceCamera::up() const {
  // back x right
  const Vec3 b = back(), r = right();
  return {b.y * r.z - b.z * r.y, b.z * r.x - b.x * r.z, b.x * r.y - b.y * r.x};
}

void SurfaceCamera::fit() {
  target_ = (boxMin_ + boxMax_) * 0.5;
  const Vec3 r = right(), u = up();
  double across = 0, high = 0;
  for (int k = 0; k < 8; ++k) {
    const Vec3 c{k & 1 ? boxMax_.x : boxMin_.x, k & 2 ? boxMax_.y : boxMin_.y,
                 k & 4 ? boxMax_.z : boxMin_.z};
    across = std::max(across, std::abs(dot(c - target_, r)));
    high = std::max(high, std::abs(dot(c - target_, u)));
  }
  // The corners' offsets from the middle along right and up give the half-width and half-height
  // needed. The half-width turns into a height through aspect, and 5% is added as margin. For
  // example, across 2, aspect 2 and high 0.5 give max(1, 0.5) * 1.05 = 1.05. The floor keeps
  // project from dividing by zero.
  halfHeight_ = std::max(std::max(across / aspect_, high) * 1.05, 1e-6);
}

void SurfaceCamera::top() {
  yaw_ = 0;
  pitch_ = kMaxPitch;
  fit();
}

void SurfaceCamera::isometric() {
  yaw_ = -kPi / 4;
  pitch_ = std::asin(1 / std::sqrt(3.0));
  fit();
}

void SurfaceCamera::turn(double dx, double dy, double viewHeight) {
  if (viewHeight <= 0) return;
  yaw_ -= dx / viewHeight * kPi;
  // remainder keeps yaw between -pi and pi. Pitch is held between 5 and 90 degrees, so the view
  // never passes straight down or goes level with the surface.
  yaw_ = std::remainder(yaw_, 2 * kPi);
  pitch_ = std::clamp(pitch_ + dy / viewHeight * kPi, kMinPitch, kMaxPitch);
}

void SurfaceCamera::pan(double dx, double dy, double viewHeight) {
  if (viewHeight <= 0) return;
  // One pixel covers 2 * halfHeight / viewHeight world units. The target moves against the drag so
  // the scene follows the pointer, and up is added because pixel y grows downwards.
  const double perPixel = 2 * halfHeight_ / viewHeight;
  target_ = target_ - right() * (dx * perPixel) + up() * (dy * perPixel);
}

void SurfaceCamera::zoomAbout(double factor, double x, double y) {
  if (!(factor > 0)) return;
  const double next = halfHeight_ / factor;
  // The scene point under (x, y) is target + (right * x * aspect + up * y) * halfHeight. Moving
  // the target by that offset times the change in halfHeight keeps the point in place.
  target_ = target_ + (right() * (x * aspect_) + up() * y) * (halfHeight_ - next);
  halfHeight_ = next;
}

double SurfaceCamera::depthReach() const {
  const Vec3 half = (boxMax_ - boxMin_) * 0.5;
  const Vec3 off = target_ - (boxMin_ + boxMax_) * 0.5;
  // The box's half diagonal plus the target's distance from the box's middle bounds how far any
  // box point lies from the target, so depth stays within -1 to 1.
  return std::sqrt(dot(half, half)) + std::sqrt(dot(off, off)) + 1e-6;
}

ViewCoords SurfaceCamera::project(Vec3 p) const {
  const Vec3 d = p - target_;
  return {dot(d, right()) / (halfHeight_ * aspect_), dot(d, up()) / halfHeight_,
          -dot(d, back()) / depthReach()};
}

std::array<float, 16> SurfaceCamera::matrix() const {
  const Vec3 r = right() * (1 / (halfHeight_ * aspect_));
  const Vec3 u = up() * (1 / halfHeight_);
  const Vec3 b = back() * (-1 / depthReach());
  auto f = [](double v) { return static_cast<float>(v); };
  // Column-major: element (row, col) at col * 4 + row.
  return {f(r.x), f(u.x), f(b.x), 0,
          f(r.y), f(u.y), f(b.y), 0,
          f(r.z), f(u.z), f(b.z), 0,
          f(-dot(target_, r)), f(-dot(target_, u)), f(-dot(target_, b)), 1};
}

Ray SurfaceCamera::ray(double x, double y) const {
  // The ray starts depthReach towards the eye from the view plane through the target, which puts
  // it in front of every box point, and it runs along -back.
  const Vec3 onPlane = target_ + right() * (x * halfHeight_ * aspect_) + up() * (y * halfHeight_);
  return {onPlane + back() * depthReach(), back() * -1.0};
}

}  // namespace qv

/*
 * Turns pointer drags, keys, wheel notches and the View menu's commands into changes of the shared
 * ViewState's rectangle or angles, then asks the RedrawScheduler for a redraw or a refit. A drag
 * runs press, moves, release: press records the position and button, move only works out an
 * outline from a copy of the view, and release applies the change and forgets the press.
 */
#include "preview/PreviewNavigator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/HeightGrid.h"
#include "preview/Projector.h"
#include "preview/RedrawScheduler.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kLeft = 1, kRight = 2;
// 2000 twips at 15 twips a pixel, in whole pixels that reach it.
constexpr int kMinimumPixels = (2000 + 14) / 15;

}  // namespace

PreviewNavigator::PreviewNavigator(ViewState& view, const HeightGrid& grid, RedrawScheduler& redraw)
    : view_(view), grid_(grid), redraw_(redraw) {}

void PreviewNavigator::press(float x, float y, int button) {
  dragx_ = x;
  dragy_ = y;
  dragbutton_ = button;
}

std::optional<Outline> PreviewNavigator::move(float x, float y, int buttons) const {
  // With both buttons held the value is 3 and no outline shows. The outline shifts by the
  // pointer's travel, as the picture will at release.
  if (buttons == kLeft && dragbutton_ == kLeft) return outline(view_, x - dragx_, y - dragy_);
  if (buttons == kRight && dragbutton_ == kRight) {
    // Both angles follow the view width while dragging (the release tilts by
    // the height).
    ViewState turned = view_;
    // A drag across the whole width turns by a quarter turn: with width 400, 100 units turns by
    // pi/8.
    turned.viewturn += (x - dragx_) * (kPi / 2) / view_.width;
    turned.viewtilt += (y - dragy_) * (kPi / 2) / view_.width;
    return outline(turned, 0, 0);
  }
  return std::nullopt;
}

void PreviewNavigator::release(float x, float y, int button) {
  // A release with no recorded press, or a second release after one, changes nothing.
  const bool pressed = dragx_ != 0 || dragy_ != 0;
  const bool moved = x != dragx_ || y != dragy_;
  if (pressed && moved && button == kLeft && dragbutton_ == kLeft) {
    // The picture follows the pointer.
    if (x != dragx_) view_.left -= x - dragx_;
    // Moving the rectangle against the pointer keeps the grabbed point under it: a press at x 100
    // and a release at 130 take left from 0 to -30.
    if (y != dragy_) view_.top -= y - dragy_;
    redraw_.requestredraw();
  } else if (pressed && moved && button == kRight && dragbutton_ == kRight) {
    if (x != dragx_) {
      view_.viewturn += (x - dragx_) * (kPi / 2) / view_.width;
      redraw_.requestredraw();
    }
    if (y != dragy_) {
      view_.viewtilt += (y - dragy_) * (kPi / 2) / view_.height;
      redraw_.requestredraw();
    }
  }
  dragx_ = 0;
  dragy_ = 0;
  dragbutton_ = 0;
}

void PreviewNavigator::key(Key key, bool modifier) {
  switch (key) {
    case Key::Left:
      // With the modifier the rectangle moves a tenth of its width, 50 units for a width of 500.
      if (modifier)
        view_.left -= 0.1 * view_.width;
      else
        view_.viewturn -= kPi / 64;
      break;
    case Key::Right:
      if (modifier)
        view_.left += 0.1 * view_.width;
      else
        view_.viewturn += kPi / 64;
      break;
    case Key::Up:
      if (modifier)
        view_.top -= 0.1 * view_.height;
      else
        view_.viewtilt += kPi / 32;
      break;
    case Key::Down:
      if (modifier)
        view_.top += 0.1 * view_.height;
      else
        view_.viewtilt -= kPi / 32;
      break;
    // These return rather than break: the commands ask for their own redraw or refit, and with a
    // modifier nothing is asked for.
    case Key::F:
      if (!modifier) zoomFit();
      return;
    case Key::I:
      if (!modifier) isometric();
      return;
    case Key::Plus:
      if (!modifier) zoomIn();
      return;
    case Key::Minus:
      if (!modifier) zoomOut();
      return;
    default:
      return;
  }
  redraw_.requestredraw();
}

void PreviewNavigator::key(const PreviewKeyPress& press) {
  // Checked before the key itself, where Shift would count as a modifier and block the zoom.
  if (!press.ctrlOrAlt && press.typed == '+') return zoomIn();
  if (!press.ctrlOrAlt && press.typed == '-') return zoomOut();
  key(press.key, press.shift || press.ctrlOrAlt);
}

void PreviewNavigator::wheel(float x, float y, double notches) {
  if (!(notches != 0) || !std::isfinite(notches)) return;
  // The rectangle shrinks (zoom in) or grows about the pointer: the point
  // under it keeps its place in the window.
  const double k = std::pow(1.1, -notches);
  // Pointer at x 100, left 0, k 0.5 gives left 50, so x 100 keeps its fraction of the narrower
  // rectangle.
  view_.left = static_cast<float>(x - (x - static_cast<double>(view_.left)) * k);
  view_.top = static_cast<float>(y - (y - static_cast<double>(view_.top)) * k);
  view_.width = static_cast<float>(view_.width * k);
  view_.height = static_cast<float>(view_.height * k);
  redraw_.requestredraw();
}

void PreviewNavigator::zoomIn() {
  zoom(false);
}

void PreviewNavigator::zoomOut() {
  zoom(true);
}

void PreviewNavigator::zoom(bool out) {
  // For width 200 at left 0 the centre is 100; Zoom In takes the half width to about 90.9, so left
  // becomes about 9.1.
  const double cx = view_.left + view_.width / 2.0, cy = view_.top + view_.height / 2.0;
  double hw = view_.width / 2.0, hh = view_.height / 2.0;
  if (out) {
    hw *= 1.1;
    hh *= 1.1;
  } else {
    hw /= 1.1;
    hh /= 1.1;
  }
  view_.left = static_cast<float>(cx - hw);
  view_.top = static_cast<float>(cy - hh);
  view_.width = static_cast<float>(2 * hw);
  view_.height = static_cast<float>(2 * hh);
  redraw_.requestredraw();
}

void PreviewNavigator::zoomFit() {
  // Only the pan and zoom factor that fitpreview reads are reset; the fit itself waits for the
  // refit.
  view_.panx = 0;
  view_.pany = 0;
  view_.zoomfactor = 1;
  redraw_.requestrefit();
}

void PreviewNavigator::isometric() {
  view_.viewturn = -kPi / 4;
  view_.viewtilt = kPi / 4;
  redraw_.requestredraw();
}

WindowSize PreviewNavigator::resized(WindowSize size, bool normalState) {
  // Minimised and maximised sizes pass as they are; a refit is asked for even when the size stays.
  if (normalState) {
    size.width = std::max(size.width, kMinimumPixels);
    size.height = std::max(size.height, kMinimumPixels);
  }
  redraw_.requestrefit();
  return size;
}

Outline PreviewNavigator::outline(const ViewState& view, double dx, double dy) const {
  const Projector projector(view);
  const double corners[4][2] = {
      {0, 0}, {0, grid_.gridysize}, {grid_.gridxsize, grid_.gridysize}, {grid_.gridxsize, 0}};
  Outline o;
  for (int k = 0; k < 4; ++k) {
    double sx = 0, sy = 0;
    // Each corner holds (x, y), while project takes y first.
    projector.project(corners[k][1], corners[k][0], 0.0f, sx, sy);
    o[static_cast<size_t>(k)] = {sx + dx, sy + dy};
  }
  return o;
}

}  // namespace qv

#pragma once

#include <string>
#include <vector>

#include "preview/RedrawSurface.h"
#include "preview/ViewState.h"

namespace qv::test {

// A redraw surface that keeps its steps in order: "erase", "present", and
// "dots N" for N dots drawn one after another; every dot's position too.
class RecordingSurface final : public RedrawSurface {
 public:
  void erase() override { steps.push_back("erase"); }
  void dot(double sx, double sy) override {
    dots.push_back({sx, sy});
    if (steps.empty() || steps.back().rfind("dots ", 0) != 0) {
      steps.push_back("dots 1");
      run_ = 1;
    } else {
      steps.back() = "dots " + std::to_string(++run_);
    }
  }
  void present() override { steps.push_back("present"); }

  std::vector<std::string> steps;
  std::vector<ViewPoint> dots;

 private:
  int run_ = 0;
};

}  // namespace qv::test

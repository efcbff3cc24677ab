#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "text/NumberText.h"

namespace qv {

// The texts of a series of numbers in one pattern, formatted once and copied
// wherever a format repeats them (a row's position on every line of the row,
// a column's position on every row, a height in six facets).
class FormattedNumbers {
 public:
  void clear() {
    text_.clear();
    start_.assign(1, 0);
  }
  void add(double x, const NumberPattern& p) {
    char buf[64];
    const int n = formatNumberTo(buf, x, p);
    text_.insert(text_.end(), buf, buf + n);
    start_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  // Copies text k to `out`; returns the end of the copy.
  char* copy(size_t k, char* out) const {
    const std::uint32_t b = start_[k];
    const std::uint32_t n = start_[k + 1] - b;
    std::memcpy(out, text_.data() + b, n);
    return out + n;
  }

 private:
  std::vector<char> text_;
  std::vector<std::uint32_t> start_{0};
};

}  // namespace qv

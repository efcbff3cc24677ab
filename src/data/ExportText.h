#pragma once

#include <cstring>

#include "text/NumberText.h"

namespace qv {

// Small pieces the text exporters put together line by line.
template <size_t N>
inline char* putText(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + N - 1;
}

inline char* putNumber(char* out, double x, const NumberPattern& p) {
  return out + formatNumberTo(out, x, p);
}

}  // namespace qv

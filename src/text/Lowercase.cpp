/*
 * Lowercases each byte of its own copy of the string.
 */
#include "text/Lowercase.h"

#include <algorithm>
#include <cctype>

namespace qv {

std::string lowercase(std::string text) {
  // Bytes go to tolower as unsigned char, since a negative value is undefined there.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace qv

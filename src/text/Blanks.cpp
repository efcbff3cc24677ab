/*
 * Cuts spaces, and only spaces, off the ends of a string; tabs stay. Text that is empty or all
 * spaces gives an empty string.
 */
#include "text/Blanks.h"

namespace qv {

std::string trimLeadingBlanks(const std::string& text) {
  const size_t a = text.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : text.substr(a);
}

std::string trimTrailingBlanks(const std::string& text) {
  const size_t b = text.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(0, b + 1);
}

std::string trimBlanks(const std::string& text) {
  return trimLeadingBlanks(trimTrailingBlanks(text));
}

}  // namespace qv

#pragma once

#include <string>

namespace qv {

// The text without the blanks (spaces only, as the settings files count
// them) at its start, at its end, or at both.
std::string trimLeadingBlanks(const std::string& text);
std::string trimTrailingBlanks(const std::string& text);
std::string trimBlanks(const std::string& text);

}  // namespace qv

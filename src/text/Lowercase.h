#pragma once

#include <string>

namespace qv {

// The text with its ASCII letters made small (keys, names and file endings
// compared without case); other bytes stay as they are.
std::string lowercase(std::string text);

}  // namespace qv

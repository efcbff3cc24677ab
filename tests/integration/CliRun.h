#pragma once

#include <string>

#include "TempFolder.h"

namespace qv::test {

// A fresh application folder: the program and its libraries, no configuration.
void copyProgram(const std::filesystem::path& to);

// Runs a command line with no input, its output in `folder`'s stdout.txt and
// stderr.txt; the exit code, or -1 when it did not exit.
int run(const std::string& command, const TempFolder& folder);

}  // namespace qv::test

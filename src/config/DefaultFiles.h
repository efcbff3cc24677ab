#pragma once

#include <filesystem>
#include <string>

namespace qv {

class Operator;

inline constexpr const char* kScanCfg = "scan.cfg";
inline constexpr const char* kControlCfg = "CONTROL.CFG";

// The path as the program names it in messages.
std::string scanCfgPath(const std::filesystem::path& appFolder);
std::string controlCfgPath(const std::filesystem::path& appFolder);

// The default contents, CR LF line ends.
std::string defaultScanCfg(const std::string& scanportText);
std::string defaultControlCfg();

// Replaces a settings file through a temporary one; when that fails the old
// file stays as it was and the operator is told why.
bool writeOrReport(Operator& op, const std::filesystem::path& file, const std::string& text);

// Recreate a missing file, asking the operator what the defaults depend on.
void makescancfg(const std::filesystem::path& appFolder, Operator& op);
void makecontrolcfg(const std::filesystem::path& appFolder, Operator& op);

// Copies "fifo.ethernet" or "fifo.parallel" over "fifo.dll"; failures are silent.
void selectfifolibrary(const std::filesystem::path& appFolder, bool ethernet);

}  // namespace qv

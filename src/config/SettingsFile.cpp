#include "config/SettingsFile.h"

#include <fstream>
#include <sstream>

#include "platform/Operator.h"
#include "text/Blanks.h"
#include "text/Lowercase.h"

namespace qv {

namespace {

// Checks one line; true (with the value) when its key is the wanted one.
bool matchLine(std::string line, const std::string& wantedLower, std::string& value) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (trimBlanks(line).empty()) return false;
  const size_t eq = line.find('=');
  // A line without "=" has no key; it is skipped like a blank one.
  if (eq == std::string::npos) return false;
  if (trimBlanks(lowercase(line.substr(0, eq))) != wantedLower) return false;
  value = line.substr(eq + 1);
  return true;
}

// The value of the first line of `in` whose key is `key`.
bool findIn(std::istream& in, const std::string& key, std::string& value) {
  const std::string wanted = lowercase(key);
  std::string line;
  while (std::getline(in, line))
    if (matchLine(line, wanted, value)) return true;
  return false;
}

}  // namespace

bool findsetting(const std::string& contents, const std::string& key, std::string& value) {
  std::istringstream in(contents);
  return findIn(in, key, value);
}

std::string replacesetting(const std::string& contents, const std::string& key,
                           const std::string& value) {
  const std::string wanted = lowercase(key);
  std::string found;
  for (size_t at = 0; at < contents.size();) {
    size_t end = contents.find('\n', at);
    end = end == std::string::npos ? contents.size() : end;
    std::string line = contents.substr(at, end - at);
    if (matchLine(line, wanted, found)) {
      const size_t valueAt = at + line.find('=') + 1;
      size_t valueEnd = end;
      if (valueEnd > valueAt && contents[valueEnd - 1] == '\r') --valueEnd;
      return contents.substr(0, valueAt) + " " + value + contents.substr(valueEnd);
    }
    at = end + 1;
  }
  const std::string lineEnd =
      contents.find("\r\n") != std::string::npos || contents.find('\n') == std::string::npos
          ? "\r\n"
          : "\n";
  std::string text = contents;
  if (!text.empty() && text.back() != '\n') text += lineEnd;
  return text + key + " = " + value + lineEnd;
}

void reportConfigProblem(Operator* op, const std::string& path, const std::string& key) {
  if (op) op->tell("Config problem: " + path + " " + key);
}

std::string readsetting(const std::string& path, const std::string& key, bool quiet,
                        Operator* op) {
  std::string value;
  bool found = false;
  {
    const std::filesystem::path asked(path);
    std::ifstream in(findFileAnyCase(asked.parent_path(), asked.filename().string()),
                     std::ios::binary);
    found = findIn(in, key, value);
  }
  if (found) return value;
  if (!quiet) reportConfigProblem(op, path, key);
  return {};
}

std::filesystem::path findFileAnyCase(const std::filesystem::path& folder,
                                      const std::string& name) {
  const auto exact = folder / name;
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = lowercase(name);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (lowercase(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
      return entry.path();
  }
  return exact;
}

}  // namespace qv

/*
 * Reads and edits key=value configuration text. Lines are split on LF, with a trailing CR dropped
 * and a leading byte order mark skipped. A key matches without regard to case or surrounding
 * blanks, and the value is the raw text after the first "=". SettingsFile reads a file once and
 * serves many lookups, the free readsetting reads it again for each key, replacesetting rewrites
 * one value, and findFileAnyCase resolves the file's name.
 */
#include "config/SettingsFile.h"

#include <string_view>

#include "platform/Operator.h"
#include "platform/RegularFile.h"
#include "text/Blanks.h"
#include "text/Lowercase.h"

namespace qv {

namespace {

// Notepad starts a file with one; it belongs to no line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Gives 3 when the text starts with the mark, otherwise 0.
size_t firstLineAt(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// Checks one line; true (with the value) when its key is the wanted one.
bool matchLine(std::string_view line, const std::string& wantedLower, std::string& value) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (trimBlanks(std::string(line)).empty()) return false;
  const size_t eq = line.find('=');
  // A line without "=" has no key; it is skipped like a blank one.
  if (eq == std::string::npos) return false;
  // "  X Size = 3\r" matches the key "x size" and yields " 3": the value keeps its leading blank.
  if (trimBlanks(lowercase(std::string(line.substr(0, eq)))) != wantedLower) return false;
  value = line.substr(eq + 1);
  return true;
}

}  // namespace

bool findsetting(const std::string& contents, const std::string& key, std::string& value) {
  const std::string wanted = lowercase(key);
  const std::string_view text(contents);
  // The last line needs no line end; the loop stops once at passes the end of the text.
  for (size_t at = firstLineAt(text); at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (matchLine(text.substr(at, end - at), wanted, value)) return true;
    at = end + 1;
  }
  return false;
}

std::string replacesetting(const std::string& contents, const std::string& key,
                           const std::string& value) {
  const std::string wanted = lowercase(key);
  std::string found;
  for (size_t at = firstLineAt(contents); at < contents.size();) {
    size_t end = contents.find('\n', at);
    end = end == std::string::npos ? contents.size() : end;
    std::string line = contents.substr(at, end - at);
    if (matchLine(line, wanted, found)) {
      // The replaced span starts just after the line's first "=" and stops before a CR:
      // "A=1\r\nB=2\r\n" with key "b" and value "5" gives "A=1\r\nB= 5\r\n".
      const size_t valueAt = at + line.find('=') + 1;
      size_t valueEnd = end;
      if (valueEnd > valueAt && contents[valueEnd - 1] == '\r') --valueEnd;
      return contents.substr(0, valueAt) + " " + value + contents.substr(valueEnd);
    }
    at = end + 1;
  }
  // A bare LF is chosen only when the text has LF line ends and no CR LF; an empty text gets CR
  // LF.
  const std::string lineEnd =
      contents.find("\r\n") != std::string::npos || contents.find('\n') == std::string::npos
          ? "\r\n"
          : "\n";
  std::string text = contents;
  // A last line with no line end gets one first, so the new key starts a line of its own.
  if (!text.empty() && text.back() != '\n') text += lineEnd;
  return text + key + " = " + value + lineEnd;
}

void reportConfigProblem(Operator* op, const std::string& path, const std::string& key) {
  if (op) op->tell("Config problem: " + path + " " + key);
}

FileRead readSettingsText(const std::filesystem::path& file, std::string& text, std::string& why) {
  const FileRead result = readRegularFile(file, kSettingsLineLimit, text, why);
  text.erase(0, firstLineAt(text));
  return result;
}

SettingsFile::SettingsFile(const std::string& path, Operator* op) : path_(path), op_(op) {
  const std::filesystem::path asked(path);
  std::string why;
  if (readSettingsText(findFileAnyCase(asked.parent_path(), asked.filename().string()), text_,
                       why) == FileRead::Refused) {
    // A refusal is reported once, with its reason; a missing file is not refused, so each
    // non-quiet key then reports separately.
    refused_ = true;
    reportConfigProblem(op_, path_, why);
  }
}

std::string SettingsFile::readsetting(const std::string& key, bool quiet) const {
  std::string value;
  if (findsetting(text_, key, value)) return value;
  if (!quiet && !refused_) reportConfigProblem(op_, path_, key);
  return {};
}

std::string readsetting(const std::string& path, const std::string& key, bool quiet,
                        Operator* op) {
  // Each call reads the file again, so a refused file is reported on every call.
  return SettingsFile(path, op).readsetting(key, quiet);
}

std::filesystem::path findFileAnyCase(const std::filesystem::path& folder,
                                      const std::string& name) {
  const auto exact = folder / name;
  std::error_code ec;
  // The error_code overloads do not throw; a folder that cannot be listed yields no entries, and
  // the exact path comes back.
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = lowercase(name);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // Whatever stands under the name, so that a folder or a device in a
    // file's place is refused for what it is rather than taken for no file.
    if (lowercase(entry.path().filename().string()) == wanted) return entry.path();
  }
  return exact;
}

}  // namespace qv

#pragma once

#include <filesystem>
#include <string>

#include "platform/RegularFile.h"

namespace qv {

class Operator;

// A configuration file's text, read whole: a UTF-8 byte order mark at its
// start is dropped (Notepad writes one); a folder, pipe or device in the
// file's place and a line longer than kSettingsLineLimit are refused with
// `why` ("is a named pipe, not a file"). Missing when there is no such file.
inline constexpr std::size_t kSettingsLineLimit = 64 * 1024;
FileRead readSettingsText(const std::filesystem::path& file, std::string& text, std::string& why);

// One configuration file for a pass of lookups: read once, then each key is
// looked up in its text. The key lookup gives the value text of the first
// line whose key matches (keys compare without case and without surrounding
// blanks), or the empty text; unless `quiet`, a missing key is reported as
// "Config problem: <path> <key>", with the path as the caller built it. The
// file itself is found whatever the case of its name. A file that cannot be
// used is reported once, when it is read ("Config problem: <path> is a
// folder, not a file"); its keys then read as empty without more messages.
class SettingsFile {
 public:
  SettingsFile(const std::string& path, Operator* op);
  std::string readsetting(const std::string& key, bool quiet) const;

 private:
  std::string path_;
  Operator* op_;
  std::string text_;
  bool refused_ = false;
};

// A single lookup: reads the file for this key alone.
std::string readsetting(const std::string& path, const std::string& key, bool quiet,
                        Operator* op);

// The lookup over a text already in memory (the same rules; no message).
// Returns false when no line matches.
bool findsetting(const std::string& contents, const std::string& key, std::string& value);

// The text with the value of `key`'s line (the first, as the lookup finds
// it) replaced by " <value>", the key as written and the line's end kept;
// without such a line, "<key> = <value>" is added as the last line with the
// text's own line end (CR LF when it has none). Every other byte stays.
std::string replacesetting(const std::string& contents, const std::string& key,
                           const std::string& value);

// "Config problem: <path> <key>".
void reportConfigProblem(Operator* op, const std::string& path, const std::string& key);

// Finds a file in `folder` whatever the case of its name; the exact name
// when no file matches.
std::filesystem::path findFileAnyCase(const std::filesystem::path& folder, const std::string& name);

}  // namespace qv

#pragma once

#include <filesystem>
#include <string>

namespace qv {

class Operator;

// The one key lookup of both configuration files: the value text of the first
// line whose key matches (keys compare without case and without surrounding
// blanks), or the empty text. Unless `quiet`, a missing key is reported as
// "Config problem: <path> <key>", with the path as the caller built it; the
// file itself is found whatever the case of its name. The file is opened,
// read and closed here.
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

#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace qv {

enum class FileRead { Read, Missing, Refused };

// Reads a whole file that must be a regular file (a link is followed). A
// folder, a named pipe, a device or a socket is refused with what it is; a
// pipe is never waited on and a device never read. A line (the bytes between
// line feeds, carriage returns not counted) longer than `lineLimit` is
// refused as soon as it is seen, so
// that an endless line costs no more than the limit. `why` is the reason
// without the file's name ("is a named pipe, not a file"); Missing when
// there is no such file.
FileRead readRegularFile(const std::filesystem::path& file, std::size_t lineLimit,
                         std::string& text, std::string& why);

}  // namespace qv

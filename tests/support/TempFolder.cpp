/*
 * Creates a uniquely named folder under the system temporary folder and deletes it, with
 * everything inside, on destruction. Files are written and read as raw bytes, so CRLF line ends
 * survive unchanged.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace qv::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Errors are ignored so the destructor never throws.
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& contents) const {
  std::ofstream(path_ / name, std::ios::binary) << contents;
}

std::string TempFolder::read(const std::string& name) const { return readFile(path_ / name); }

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qv::test

/*
 * Keeps a small text record beside a data file, named by adding ".resume" to its name. The record
 * holds a title, four zero values as raw float bits in hex, the scan header, a row count, a byte
 * count and a 64-bit check in hex, one per line. Reading accepts only that exact shape and
 * otherwise answers nothing. bytesMatch recomputes the check over the data file's first bytes.
 * sameZero compares zero values bit for bit.
 */
#include "data/ResumeRecord.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "text/NumberText.h"

namespace qv {

namespace {

constexpr char kTitle[] = "Quorvane resume record";
// The reader asks for one byte more than this, so a longer file shows itself by its size.
constexpr std::size_t kLongestRecord = 4096;

// The raw bits, so that a value survives the hex text exactly, with a sign of zero or a NaN
// unchanged.
std::uint32_t bitsOf(float x) {
  std::uint32_t u = 0;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Fixed width with leading zeros, taking the lowest digits: hex(255, 4) gives "00ff".
std::string hex(std::uint64_t v, int digits) {
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int k = digits - 1; k >= 0; --k, v >>= 4)
    s[static_cast<std::size_t>(k)] = "0123456789abcdef"[v & 15];
  return s;
}

// "Key = value" of the line, or nothing for another key.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view key) {
  // The key must be followed by " = ", so "Rows" does not match a line starting "Rowsx = ".
  if (line.substr(0, key.size()) != key || line.substr(key.size(), 3) != " = ") return std::nullopt;
  return line.substr(key.size() + 3);
}

template <typename T>
bool whole(std::string_view text, T& value, int base = 10) {
  // The text must be non-empty, wholly consumed and in range for T. "12a" fails, and so does a
  // number too large for T.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

std::string ResumeRecord::headerText() const {
  std::string s;
  // headerText is both what is written and what a read header must match, so its formatting
  // decides which records are accepted.
  for (double v : {header.ySize, header.xSize, header.yRes, header.xRes}) {
    appendNumber(s, v, patterns::kFixed4);
    s += ' ';
  }
  return s + std::to_string(header.rows) + ' ' + std::to_string(header.cols);
}

std::filesystem::path resumeRecordFile(const std::filesystem::path& dataFile) {
  std::filesystem::path p = dataFile;
  p += ".resume";
  return p;
}

bool writeResumeRecord(const std::filesystem::path& file, const ResumeRecord& r,
                       std::string& error) {
  // Each value brings its own leading blank, which makes "Zero = " followed by four groups.
  std::string text = std::string(kTitle) + "\nZero =";
  for (float z : r.zero) text += ' ' + hex(bitsOf(z), 8);
  text += "\nHeader = " + r.headerText() + "\nRows = " + std::to_string(r.rows) +
          "\nBytes = " + std::to_string(r.bytes) + "\nCheck = " + hex(r.check, 16) + "\n";
  return replaceFile(file, text, error);
}

std::optional<ResumeRecord> readResumeRecord(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing path, or one that is not a regular file, gives no record; the error code keeps the
  // call from throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text(kLongestRecord + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLongestRecord) return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    // Every line, the last included, must end in a newline.
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  // Exactly six lines, the first being the title.
  if (lines.size() != 6 || lines[0] != kTitle) return std::nullopt;
  ResumeRecord r;
  // Four times eight hex digits, one blank between them.
  const auto zero = valueOf(lines[1], "Zero");
  // Four groups of 8 digits with a blank between them make 35 characters.
  if (!zero || zero->size() != 4 * 9 - 1) return std::nullopt;
  for (std::size_t n = 0; n < 4; ++n) {
    std::uint32_t u = 0;
    if ((n > 0 && (*zero)[9 * n - 1] != ' ') || !whole(zero->substr(9 * n, 8), u, 16))
      return std::nullopt;
    std::memcpy(&r.zero[n], &u, sizeof u);
  }
  const auto header = valueOf(lines[2], "Header");
  if (!header) return std::nullopt;
  std::istringstream h{std::string(*header)};
  std::string part[6];
  for (auto& p : part) h >> p;
  std::string extra;
  // A seventh token means this is no record. Fewer than six tokens leave empty strings, which the
  // number checks below reject.
  if (!h.eof() && (h >> extra)) return std::nullopt;
  double* sizes[] = {&r.header.ySize, &r.header.xSize, &r.header.yRes, &r.header.xRes};
  for (int k = 0; k < 4; ++k) {
    const auto v = completeNumber(part[k]);
    if (!v) return std::nullopt;
    *sizes[k] = *v;
  }
  const auto rows = valueOf(lines[3], "Rows");
  const auto bytes = valueOf(lines[4], "Bytes");
  const auto check = valueOf(lines[5], "Check");
  if (!whole(part[4], r.header.rows) || !whole(part[5], r.header.cols) || !rows || !bytes ||
      !check || !whole(*rows, r.rows) || !whole(*bytes, r.bytes) || check->size() != 16 ||
      !whole(*check, r.check, 16))
    return std::nullopt;
  // Written back as it was read: anything else is no record of ours.
  if (r.headerText() != *header) return std::nullopt;
  return r;
}

// Reads the file's first `bytes` bytes in 1 MiB pieces. A missing or shorter file fails at its
// read. With zero bytes only the check of nothing is compared.
bool bytesMatch(const std::filesystem::path& file, std::uint64_t bytes, std::uint64_t check) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> piece(std::size_t{1} << 20);
  ByteCheck c;
  while (bytes > 0) {
    const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(bytes, piece.size()));
    if (!in.read(piece.data(), n)) return false;
    c.add(piece.data(), static_cast<std::size_t>(n));
    bytes -= static_cast<std::uint64_t>(n);
  }
  return c.value() == check;
}

// Compared bit for bit: 0 and -0 differ, and a NaN equals the same NaN.
bool sameZero(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  for (std::size_t n = 0; n < a.size(); ++n)
    if (bitsOf(a[n]) != bitsOf(b[n])) return false;
  return true;
}

}  // namespace qv

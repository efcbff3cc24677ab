#include "text/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

bool skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int digitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

double radixValue(const std::string& s, size_t pos, int base) {
  std::uint64_t v = 0;
  double whole = 0;  // the value itself, for one that does not fit in 32 bits
  int digits = 0;
  for (; pos < s.size(); ++pos) {
    const int d = digitValue(s[pos], base);
    if (d < 0) break;
    v = (v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d)) & 0xFFFFFFFFull;
    whole = whole * base + d;
    ++digits;
  }
  // Wider than 32 bits: kept as it is rather than cut down to a small number
  // (&H100000300 is no 768), so that range checks see it.
  if (whole > 4294967295.0) return whole;
  const bool sixteenBit = base == 16 ? digits <= 4 : v <= 0xFFFF;
  if (sixteenBit) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Roughly the power of ten of a decimal text in from_chars' syntax (digits
// before the point count up, zeros after it count down, the exponent adds):
// above 0 for a number of at least 1, otherwise below 1.
long decimalOrder(const std::string& n) {
  const size_t e = std::min(n.find('e'), n.size());
  const size_t dot = std::min(n.find('.'), e);
  const size_t first = n.find_first_of("123456789");
  if (first >= e) return 0;
  long order = first < dot ? static_cast<long>(dot - first) : -static_cast<long>(first - dot - 1);
  long exponent = 0;
  size_t j = e + 1;
  const bool minus = j < n.size() && n[j] == '-';
  if (j < n.size() && (n[j] == '-' || n[j] == '+')) ++j;
  for (; j < n.size() && exponent < 1000000; ++j) exponent = exponent * 10 + (n[j] - '0');
  return order + (minus ? -exponent : exponent);
}

}  // namespace

double val(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!skipped(c)) s.push_back(c);

  if (s.size() >= 2 && s[0] == '&') {
    const char k = static_cast<char>(s[1] | 0x20);
    if (k == 'h') return radixValue(s, 2, 16);
    if (k == 'o') return radixValue(s, 2, 8);
  }

  // Gather the longest prefix that reads as a number, in from_chars' syntax.
  std::string n;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int mantissaDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n.push_back(s[i++]), ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    n.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n.push_back(s[i++]), ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string e = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) e.push_back(s[j++]);
    const size_t firstDigit = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') e.push_back(s[j++]);
    if (j > firstDigit) n += e;
  }
  if (n.front() == '.') n.insert(n.begin(), '0');
  double v = 0.0;
  const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double; the digits' magnitude tells which
    // (a long row of zeros after the point is small without any exponent).
    v = decimalOrder(n) > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -v : v;
}

namespace {
// An integral value that a 64-bit integer cannot hold saturates; NaN is 0.
std::int64_t saturate(double integral) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (std::isnan(integral)) return 0;
  if (integral >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (integral < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(integral);
}
}  // namespace

std::int64_t roundhalfeven(double x) { return saturate(std::nearbyint(x)); }

std::int64_t roundhalfup(double x) { return saturate(std::floor(x + 0.5)); }

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                             1e22};

using number_text::kDigitPairs;

// Writes the digits of `units` (the number times 10^maxDecimals, already
// rounded) with the pattern's layout.
int layout(char* buf, bool negative, std::uint64_t units, const NumberPattern& p) {
  int len = 0;
  if (negative && units != 0) buf[len++] = '-';
  // Trailing decimals beyond the minimum that are zero are dropped.
  int decimals = p.maxDecimals;
  while (decimals > p.minDecimals && units % 10 == 0) {
    units /= 10;
    --decimals;
  }
  // Digits from the last one backwards, then zeros up to every required position.
  char digits[32];
  char* const end = digits + sizeof digits;
  char* d = end;
  while (units >= 100) {
    d -= 2;
    std::memcpy(d, kDigitPairs + 2 * (units % 100), 2);
    units /= 100;
  }
  if (units >= 10) {
    d -= 2;
    std::memcpy(d, kDigitPairs + 2 * units, 2);
  } else {
    *--d = static_cast<char>('0' + units);
  }
  while (end - d < decimals + p.minIntDigits) *--d = '0';
  const auto intDigits = static_cast<size_t>(end - d - decimals);
  std::memcpy(buf + len, d, intDigits);
  len += static_cast<int>(intDigits);
  if (decimals > 0) {
    buf[len++] = '.';
    std::memcpy(buf + len, d + intDigits, static_cast<size_t>(decimals));
    len += decimals;
  }
  return len;
}

// Exact rounding through the shortest decimal expansion that is long enough.
int slowFormat(char* buf, double x, const NumberPattern& p) {
  char tmp[512];
  // 40 extra decimals resolve every half of a double of a sane size exactly;
  // beyond that to_chars is exact anyway.
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, std::fabs(x), std::chars_format::fixed,
                               p.maxDecimals + 40);
  if (r.ec != std::errc()) {
    std::memcpy(buf, "0", 1);
    return 1;
  }
  std::string s(tmp, r.ptr);
  const size_t dot = s.find('.');
  std::string kept = s.substr(0, dot) + s.substr(dot + 1, static_cast<size_t>(p.maxDecimals));
  const std::string rest = s.substr(dot + 1 + static_cast<size_t>(p.maxDecimals));
  const bool up = !rest.empty() && rest[0] >= '5';
  if (up) {
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[static_cast<size_t>(k)] == '9') kept[static_cast<size_t>(k--)] = '0';
    if (k < 0) kept.insert(kept.begin(), '1');
    else ++kept[static_cast<size_t>(k)];
  }
  // Lay the digits out as the fast path does, without the 64-bit limit.
  while (static_cast<int>(kept.size()) < p.maxDecimals + p.minIntDigits) kept.insert(kept.begin(), '0');
  size_t intLen = kept.size() - static_cast<size_t>(p.maxDecimals);
  size_t lead = 0;
  while (lead + 1 < intLen && kept[lead] == '0' && static_cast<int>(intLen - lead) > p.minIntDigits) ++lead;
  std::string out;
  if (std::signbit(x) && kept.find_first_not_of('0') != std::string::npos) out.push_back('-');
  out.append(kept, lead, intLen - lead);
  int decimals = p.maxDecimals;
  while (decimals > p.minDecimals && kept[intLen + static_cast<size_t>(decimals) - 1] == '0') --decimals;
  if (decimals > 0) {
    out.push_back('.');
    out.append(kept, intLen, static_cast<size_t>(decimals));
  }
  const size_t len = std::min<size_t>(out.size(), 63);
  std::memcpy(buf, out.data(), len);
  return static_cast<int>(len);
}

}  // namespace

namespace number_text {

const char kDigitPairs[201] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

int putWhole(char* buf, int len, std::uint32_t whole, int decimals, const NumberPattern& p) {
  // The digits end at digits + 16; 16 bytes are copied from the first.
  char digits[32];
  char* const end = digits + 16;
  char* d = end;
  if (whole != 0 || decimals == 0) {
    std::uint32_t w = whole;
    while (w >= 100) {
      d -= 2;
      std::memcpy(d, kDigitPairs + 2 * (w % 100), 2);
      w /= 100;
    }
    if (w >= 10) {
      d -= 2;
      std::memcpy(d, kDigitPairs + 2 * w, 2);
    } else {
      *--d = static_cast<char>('0' + w);
    }
  }
  while (end - d < p.minIntDigits) *--d = '0';
  std::memcpy(buf + len, d, 16);
  len += static_cast<int>(end - d);
  return len;
}

int formatLong(char* buf, double x, const NumberPattern& p) {
  if (!std::isfinite(x)) return slowFormat(buf, 0.0, p);
  const double scale = kPow10[p.maxDecimals];
  const double a = std::fabs(x);
  const double prod = a * scale;
  if (prod < 4503599627370496.0) {  // 2^52: the fraction of prod is exact below this
    // As in formatNumberTo: only an exact half needs the sign of the error.
    const auto whole = static_cast<std::uint64_t>(prod);
    const double frac = prod - static_cast<double>(whole);
    const bool up = frac > 0.5 || (frac == 0.5 && std::fma(a, scale, -prod) >= 0.0);
    return layout(buf, std::signbit(x), whole + (up ? 1u : 0u), p);
  }
  return slowFormat(buf, x, p);
}

}  // namespace number_text

void appendNumber(std::string& out, double x, const NumberPattern& p) {
  char buf[64];
  const int n = formatNumberTo(buf, x, p);
  out.append(buf, static_cast<size_t>(n));
}

std::string formatNumber(double x, const NumberPattern& p) {
  std::string s;
  appendNumber(s, x, p);
  return s;
}

std::string plainNumber(double x) {
  if (x == 0.0) return " 0";
  // to_chars rather than printf: a full stop whatever locale the process runs in.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s[0] != '-') s.insert(s.begin(), ' ');
  return s;
}

std::optional<double> completeNumber(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return val(text);
}

}  // namespace qv

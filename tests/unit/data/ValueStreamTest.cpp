#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "data/ValueStream.h"

namespace qv {
namespace {

using Status = ValueStream::Status;

// The stream over a text in a temporary file.
class StreamOver {
 public:
  explicit StreamOver(const std::string& text) {
    dir_.write("v.txt", text);
    file_ = std::fopen((dir_ / "v.txt").c_str(), "rb");
  }
  ~StreamOver() { std::fclose(file_); }
  std::FILE* file() { return file_; }

 private:
  test::TempFolder dir_;
  std::FILE* file_;
};

TEST(ValueStream, ReadsNumbersExactlyAsTheNearestSingle) {
  // Values of the kind a data file holds, and their neighbours at every scale.
  std::mt19937_64 rng(12345);
  std::vector<std::string> texts;
  std::uniform_int_distribution<long long> units(-200000000, 200000000);
  std::uniform_int_distribution<int> decimals(0, 9);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  for (int k = 0; k < 100000; ++k) {
    char buf[64];
    const long long u = units(rng);
    const int d = decimals(rng);
    std::snprintf(buf, sizeof buf, "%lld", u);
    std::string s(buf);
    if (d > 0) {
      const bool neg = s[0] == '-';
      std::string digits = neg ? s.substr(1) : s;
      while (static_cast<int>(digits.size()) <= d) digits.insert(digits.begin(), '0');
      digits.insert(digits.end() - d, '.');
      s = (neg ? "-" : "") + digits;
    }
    texts.push_back(s);
    // Shortest round-trip texts of doubles: long mantissas.
    const auto r = std::to_chars(buf, buf + sizeof buf, wide(rng));
    texts.emplace_back(buf, r.ptr);
    // The lines of a data file: "-0.1234", one digit before the full stop.
    std::snprintf(buf, sizeof buf, "%.4f", wide(rng) * 1e-5);
    texts.push_back(buf);
  }
  // Halfway cases between two singles, written out in full.
  texts.push_back("16777217");
  texts.push_back("1.00000005960464477539062500");
  texts.push_back("3.4028235e38");
  texts.push_back("1e-50");
  std::string file;
  for (const auto& t : texts) file += t + "\r\n";
  StreamOver in(file);
  ValueStream s(in.file());
  for (const auto& t : texts) {
    float v = 0;
    ASSERT_EQ(s.nextFloat(v), Status::Ok) << t;
    float expected = 0;
    const char* b = t.data() + (t[0] == '-' ? 1 : 0);
    const auto r = std::from_chars(b, t.data() + t.size(), expected);
    if (r.ec == std::errc::result_out_of_range) expected = 0;
    if (t[0] == '-') expected = -expected;
    ASSERT_EQ(v, expected) << t;
  }
  float v;
  EXPECT_EQ(s.nextFloat(v), Status::End);
}

TEST(ValueStream, ReadsDoublesAndTheirWrittenForms) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"0.3000", 0.3},
                        {"+2", 2},
                        {"-0.0125", -0.0125},
                        {".5", 0.5},
                        {"5.", 5},
                        {"1E3", 1000},
                        {"2.5d-2", 0.025},
                        {"12345678901234567890123", 1.2345678901234568e22},
                        {"0.1e-400", 0}};
  std::string file;
  for (const auto& c : cases) file += std::string(c.text) + "\n";
  StreamOver in(file);
  ValueStream s(in.file());
  for (const auto& c : cases) {
    double v = -1;
    ASSERT_EQ(s.nextDouble(v), Status::Ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(ValueStream, RefusesWhatIsNoNumber) {
  const char* bad[] = {"abc", "1.2.3", "-",    ".",  "1e",    "1e+", "0x10",
                       "nan", "inf",   "1,,2", ",1", "1e400", "--1"};
  for (const char* text : bad) {
    StreamOver in(text);
    ValueStream s(in.file());
    double v;
    Status st = s.nextDouble(v);
    if (st == Status::Ok) st = s.nextDouble(v);  // "1,,2": the empty value comes second
    EXPECT_EQ(st, Status::Bad) << text;
  }
}

TEST(ValueStream, ACommaAfterALineEndIsAnEmptyValue) {
  std::string lines;
  for (int k = 0; k < 20; ++k) lines += "0.1234\r\n";
  const std::string file = lines + ",5\r\n" + lines;
  {
    StreamOver in(file);
    ValueStream s(in.file());
    std::vector<float> v(41);
    EXPECT_EQ(s.nextFloats(v.data(), 41), 20);
  }
  StreamOver in(file);
  ValueStream s(in.file());
  float v;
  for (int k = 0; k < 20; ++k) ASSERT_EQ(s.nextFloat(v), Status::Ok);
  EXPECT_EQ(s.nextFloat(v), Status::Bad);
}

TEST(ValueStream, ReadsAcrossBlockBoundaries) {
  // Enough values that some straddle the block size, and one very long value.
  std::string file;
  const int n = 300000;
  for (int k = 0; k < n; ++k) file += std::to_string(k) + ".25,";
  file += "0." + std::string(3000, '1') + "\r\n";
  StreamOver in(file);
  ValueStream s(in.file());
  for (int k = 0; k < n; ++k) {
    double v;
    ASSERT_EQ(s.nextDouble(v), Status::Ok) << k;
    ASSERT_EQ(v, k + 0.25);
  }
  double v;
  ASSERT_EQ(s.nextDouble(v), Status::Ok);
  EXPECT_DOUBLE_EQ(v, 0.1111111111111111);
  EXPECT_EQ(s.nextDouble(v), Status::End);
  EXPECT_EQ(s.consumed(), file.size());
}

TEST(ValueStream, ReadsRowsOfValuesAsOneByOne) {
  // Data-file values, longer ones and other separators mixed, across blocks.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> d(-3, 3);
  std::string file;
  const char* separators[] = {"\r\n", "\n", ",", " , ", "\r\n\r\n"};
  const int n = 250000;
  for (int k = 0; k < n; ++k) {
    char buf[64];
    const int c = kind(rng);
    if (c < 6)
      std::snprintf(buf, sizeof buf, "%.4f", d(rng));
    else if (c == 6)
      std::snprintf(buf, sizeof buf, "%.4f", 10000 + d(rng));
    else if (c == 7)
      std::snprintf(buf, sizeof buf, "%.9g", d(rng));
    else if (c == 8)
      std::snprintf(buf, sizeof buf, "%.2e", d(rng));
    else
      std::snprintf(buf, sizeof buf, "%d.%d", c, c);
    file += buf;
    file += separators[static_cast<size_t>(kind(rng)) % 5];
  }
  StreamOver one(file);
  StreamOver rows(file);
  ValueStream a(one.file());
  ValueStream b(rows.file());
  std::vector<float> row(97);
  int read = 0;
  for (;;) {
    const int got = b.nextFloats(row.data(), static_cast<int>(row.size()));
    for (int k = 0; k < got; ++k) {
      float v;
      ASSERT_EQ(a.nextFloat(v), Status::Ok) << read;
      ASSERT_EQ(row[static_cast<size_t>(k)], v) << read;
      ++read;
    }
    if (got < static_cast<int>(row.size())) break;
  }
  EXPECT_EQ(read, n);
  float v;
  EXPECT_EQ(a.nextFloat(v), Status::End);
}

TEST(ValueStream, RefusesAValueLongerThanAnyNumber) {
  StreamOver in(std::string(3 << 20, '7'));
  ValueStream s(in.file());
  double v;
  EXPECT_EQ(s.nextDouble(v), Status::Bad);
}

}  // namespace
}  // namespace qv

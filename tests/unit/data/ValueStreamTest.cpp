#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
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
  // Too small for a single without an exponent: zero as well.
  texts.push_back("0." + std::string(50, '0') + "1");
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

TEST(ValueStream, ReadsRowsOfValuesAsWritten) {
  // Data-file values, longer ones and other separators mixed, across blocks;
  // each value compared with the single its text stands for.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> d(-3, 3);
  std::string file;
  std::vector<float> expected;
  const char* separators[] = {"\r\n", "\n", ",", " , ", "\r\n\r\n", "\r", "\t", " \r\n"};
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
    float v = 0;
    std::from_chars(buf, buf + std::strlen(buf), v);
    expected.push_back(v);
    file += buf;
    file += separators[static_cast<size_t>(kind(rng)) % std::size(separators)];
  }
  StreamOver in(file);
  ValueStream s(in.file());
  std::vector<float> row(97);
  size_t read = 0;
  for (;;) {
    const int got = s.nextFloats(row.data(), static_cast<int>(row.size()));
    for (int k = 0; k < got; ++k, ++read) {
      ASSERT_LT(read, expected.size());
      ASSERT_EQ(row[static_cast<size_t>(k)], expected[read]) << read;
    }
    if (got < static_cast<int>(row.size())) break;
  }
  EXPECT_EQ(read, expected.size());
  float v;
  EXPECT_EQ(s.nextFloat(v), Status::End);
}

TEST(ValueStream, RefusesAValueLongerThanAnyNumber) {
  // A run of digits alone in a file, and a value of 5002 characters wherever it lies:
  // at the start, across the first block's end (1 MiB) and at the end of the file.
  const std::string longValue = "0." + std::string(5000, '1');
  std::string filler;
  while (filler.size() + 4500 < (1u << 20)) filler += "0.5000\r\n";
  struct Case {
    const char* name;
    std::string text;
    int goodValues;
  };
  const Case cases[] = {
      {"digits only", std::string(3 << 20, '7'), 0},
      {"at the start", longValue + "\r\n0.5\r\n", 0},
      {"across a block", filler + longValue + "\r\n0.5\r\n", static_cast<int>(filler.size() / 8)},
      {"at the end", "0.5\r\n" + longValue, 1},
  };
  for (const auto& c : cases) {
    StreamOver in(c.text);
    ValueStream s(in.file());
    double v;
    for (int k = 0; k < c.goodValues; ++k) ASSERT_EQ(s.nextDouble(v), Status::Ok) << c.name;
    EXPECT_EQ(s.nextDouble(v), Status::Bad) << c.name;
  }
}

// A pipe's values are read as they come: the stream does not wait for a
// block's worth (or the writer's end) before giving those already there.
TEST(ValueStream, GivesAPipesValuesWithoutWaitingForMore) {
  int fd[2];
  ASSERT_EQ(::pipe(fd), 0);
  std::FILE* in = ::fdopen(fd[0], "rb");
  ASSERT_NE(in, nullptr);
  std::mutex m;
  std::condition_variable changed;
  bool firstRead = false;
  bool waitedInVain = false;
  std::thread writer([&] {
    const std::string first = "1.5\r\n-2.25,3\r\n";
    EXPECT_EQ(::write(fd[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    {
      // The rest only once the first values were read (or after long enough
      // for a reader that waits for the end to be caught).
      std::unique_lock lock(m);
      waitedInVain = !changed.wait_for(lock, std::chrono::seconds(10), [&] { return firstRead; });
    }
    const std::string rest = "4\r\n";
    EXPECT_EQ(::write(fd[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(fd[1]);
  });
  ValueStream s(in);
  float v[3] = {};
  EXPECT_EQ(s.nextFloats(v, 2), 2);
  {
    std::lock_guard lock(m);
    firstRead = true;
  }
  changed.notify_all();
  EXPECT_EQ(s.nextFloats(v + 2, 1), 1);
  writer.join();
  EXPECT_FALSE(waitedInVain);
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[1], -2.25f);
  EXPECT_EQ(v[2], 3.0f);
  float last = 0;
  EXPECT_EQ(s.nextFloat(last), Status::Ok);
  EXPECT_EQ(last, 4.0f);
  EXPECT_EQ(s.nextFloat(last), Status::End);
  std::fclose(in);
}

// A file that cannot be read (a folder opened as one) is bad, not merely
// at its end: a read of rows would otherwise keep what came as a cut file.
TEST(ValueStream, AFailedReadIsABadValueNotTheEnd) {
  test::TempFolder dir;
  std::FILE* folder = std::fopen(dir.path().c_str(), "rb");
  ASSERT_NE(folder, nullptr);
  ValueStream s(folder);
  float v[1];
  EXPECT_EQ(s.nextFloats(v, 1), 0);
  EXPECT_EQ(s.shortBy(), Status::Bad);
  std::fclose(folder);
}

}  // namespace
}  // namespace qv

#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "servo/CardLibrary.h"

namespace qv::test {

class VirtualClock;

// A servo card that records every port access in order and answers reads
// from scripts: first the values queued for a port, then its steady value
// (0 unless set). With a clock, every access costs one microsecond (or
// what `accessTime` sets, to let long waits pass quickly).
class RecordingCard final : public CardLibrary {
 public:
  explicit RecordingCard(VirtualClock* clock = nullptr) : clock_(clock) {}

  std::int16_t setupPCISERVO() override { return 0; }
  void closePCISERVO() override {}
  std::int16_t inportpci(std::int16_t port) override;
  void outportpci(std::int16_t port, std::int16_t value) override;
  std::string geterrstr() override { return {}; }

  void steady(int port, int value) { steady_[port] = value; }
  void accessTime(double seconds) { accessTime_ = seconds; }
  void queue(int port, std::vector<int> values);

  // The accesses so far: "<p" for a read of port p, ">p:XX" for a write of
  // the hexadecimal byte XX, separated by blanks.
  std::string trace() const;
  // Only the writes, as ">p:XX" tokens.
  std::string writes() const;
  void clear() { log_.clear(); }
  std::size_t size() const { return log_.size(); }

 private:
  struct Access {
    bool write;
    int port;
    int value;
  };
  VirtualClock* clock_;
  double accessTime_ = 1e-6;
  std::vector<Access> log_;
  std::map<int, std::deque<int>> queued_;
  std::map<int, int> steady_;
};

// Expected traces, built from the protocol's words (n is the axis).
namespace trace {
std::string cmd(int n, int code);      // ready poll, command byte
std::string dat(int n, int byte);      // ready poll, data byte
std::string rd(int n);                 // ready poll, data read
std::string status(int n);             // a plain status read
std::string word32(int n, long long value);  // four data bytes of a 32-bit value
std::string join(std::initializer_list<std::string> parts);
std::string rsti(int n);                     // RSTI clearing every flag
std::string ltrj(int n, int hi, int lo);     // LTRJ with its control word
std::string position(int n);                 // RDDP and its four bytes
}  // namespace trace

}  // namespace qv::test

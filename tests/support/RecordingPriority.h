#pragma once

#include <vector>

#include "platform/Priority.h"

namespace qv::test {

// Records every switch of the priority, in order.
class RecordingPriority final : public Priority {
 public:
  void setRealtime(bool on) override { calls.push_back(on); }
  std::vector<bool> calls;
};

}  // namespace qv::test

#pragma once

#include "platform/Operator.h"

namespace qv {

// Nobody at the machine (the fuzzers), or nobody to be told (a reader whose
// message the caller words itself): every box gets its cautious answer, every
// input box and file choice is cancelled.
class SilentOperator final : public Operator {
 public:
  Answer message(const MessageBox& box) override {
    switch (box.buttons) {
      case Buttons::Ok: return Answer::Ok;
      case Buttons::YesNo: return Answer::No;
      default: return Answer::Cancel;
    }
  }
  std::optional<std::string> input(const std::string&, const std::string&,
                                   const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> chooseOpenFile(const FileChoice&) override { return std::nullopt; }
  std::optional<std::string> chooseSaveFile(const FileChoice&) override { return std::nullopt; }
  void beep() override {}
  void busyPointer(bool) override {}
};

}  // namespace qv

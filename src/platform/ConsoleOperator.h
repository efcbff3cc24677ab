#pragma once

#include <cstdio>

#include "platform/Operator.h"

namespace qv {

// The operator of the command-line programs: messages go to standard error;
// questions and input boxes are read from standard input when it is a
// terminal, otherwise the cautious answer is taken (No, Cancel; an input box
// is cancelled) and standard input is left unread.
class ConsoleOperator final : public Operator {
 public:
  ConsoleOperator(std::FILE* in = stdin, std::FILE* out = stderr, bool interactive = defaultInteractive());
  Answer message(const MessageBox& box) override;
  std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) override;
  std::optional<std::string> chooseOpenFile(const FileChoice& choice) override;
  std::optional<std::string> chooseSaveFile(const FileChoice& choice) override;
  void beep() override {}
  void busyPointer(bool) override {}

  static bool defaultInteractive();

 private:
  std::optional<std::string> readLine();
  std::FILE* in_;
  std::FILE* out_;
  bool interactive_;
};

}  // namespace qv

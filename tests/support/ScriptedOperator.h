#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Operator.h"

namespace qv::test {

// An operator that expects the program's prompts in a given order, with their
// exact texts and buttons, and gives the scripted answers. A prompt that was
// not expected, or one that differs from the next expected one, fails the
// running test; so does an expected prompt that never came (checked when the
// operator is destroyed, or by `verifyDone`).
class ScriptedOperator final : public Operator {
 public:
  ~ScriptedOperator() override;

  // A message box with this text and these buttons, answered with `answer`.
  ScriptedOperator& expect(std::string text, Buttons buttons = Buttons::Ok,
                           Answer answer = Answer::Ok);
  // Also checks the icon and the default button.
  ScriptedOperator& expectBox(MessageBox box, Answer answer);
  // An input box with this prompt; std::nullopt cancels it.
  ScriptedOperator& expectInput(std::string prompt, std::optional<std::string> answer);
  ScriptedOperator& expectOpenFile(std::optional<std::string> answer);
  ScriptedOperator& expectSaveFile(std::optional<std::string> answer);

  Answer message(const MessageBox& box) override;
  std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) override;
  std::optional<std::string> chooseOpenFile(const FileChoice& choice) override;
  std::optional<std::string> chooseSaveFile(const FileChoice& choice) override;
  void beep() override { ++beeps; }
  void busyPointer(bool on) override { busy = on; }

  // Runs before the n-th message box (1 = the first) is answered: the
  // operator switching the power on before Retry, a look at what the card
  // had been sent when the box came up.
  void beforeMessage(int n, std::function<void()> action) { actions_[n] = std::move(action); }

  // Fails the test when expected prompts are left; clears them.
  void verifyDone();

  // Every prompt seen, in order (texts of message boxes and input prompts).
  std::vector<std::string> seen;
  std::vector<FileChoice> fileChoices;
  int beeps = 0;
  bool busy = false;

 private:
  enum class Kind { Message, Input, Open, Save };
  struct Step {
    Kind kind;
    MessageBox box;
    bool checkDetails = false;
    Answer answer = Answer::Ok;
    std::optional<std::string> text;
  };
  std::optional<Step> next(Kind kind, const std::string& what);
  std::deque<Step> steps_;
  std::map<int, std::function<void()>> actions_;
  int messages_ = 0;
};

}  // namespace qv::test

#pragma once

#include <optional>
#include <string>

namespace qv {

enum class Icon { None, Information, Question, Exclamation, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// What a message box shows. `defaultButton` counts the buttons from 0 in the
// order the `Buttons` value names them (YesNo: 0 = Yes, 1 = No).
struct MessageBox {
  std::string text;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultButton = 0;
  std::string title;
};

struct FileChoice {
  std::string title;
  std::string filter;          // "Scan Files (*.dat)|*.dat|All Files (*.*)|*.*"
  std::string initialFolder;
  std::string proposedName;
  bool overwritePrompt = false;  // Save only
};

// Everything the program asks or tells the person at the machine.
class Operator {
 public:
  virtual ~Operator() = default;
  virtual Answer message(const MessageBox& box) = 0;
  // std::nullopt when the operator cancels.
  virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                           const std::string& defaultText) = 0;
  virtual std::optional<std::string> chooseOpenFile(const FileChoice& choice) = 0;
  virtual std::optional<std::string> chooseSaveFile(const FileChoice& choice) = 0;
  virtual void beep() = 0;
  virtual void busyPointer(bool on) = 0;

  // The common case: a text with an OK button.
  void tell(const std::string& text) { message({text, Buttons::Ok, Icon::None, 0, {}}); }
};

}  // namespace qv

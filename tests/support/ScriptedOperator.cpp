/*
 * Plays the operator from a script: tests queue the expected dialogs in order, and each dialog the
 * code under test opens takes the next step, is checked with gtest expectations and gets that
 * step's answer. Every asked text is kept in seen and every file choice in fileChoices. Steps
 * still left when the object is destroyed are reported as failures.
 */
#include "ScriptedOperator.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {
const char* kindName(int k) {
  // Indexed by the Kind value, so this order must follow the enum's order.
  static const char* names[] = {"message", "input box", "open file", "save file"};
  return names[k];
}
}  // namespace

ScriptedOperator::~ScriptedOperator() { verifyDone(); }

ScriptedOperator& ScriptedOperator::expect(std::string text, Buttons buttons, Answer answer) {
  Step s{Kind::Message, {std::move(text), buttons}, false, answer, {}};
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedOperator& ScriptedOperator::expectBox(MessageBox box, Answer answer) {
  steps_.push_back({Kind::Message, std::move(box), true, answer, {}});
  return *this;
}

ScriptedOperator& ScriptedOperator::expectInput(std::string prompt,
                                                std::optional<std::string> answer) {
  steps_.push_back({Kind::Input, {std::move(prompt)}, false, Answer::Ok, std::move(answer)});
  return *this;
}

ScriptedOperator& ScriptedOperator::expectOpenFile(std::optional<std::string> answer) {
  steps_.push_back({Kind::Open, {}, false, Answer::Ok, std::move(answer)});
  return *this;
}

ScriptedOperator& ScriptedOperator::expectSaveFile(std::optional<std::string> answer) {
  steps_.push_back({Kind::Save, {}, false, Answer::Ok, std::move(answer)});
  return *this;
}

std::optional<ScriptedOperator::Step> ScriptedOperator::next(Kind kind, const std::string& what) {
  // Recorded before any check, so unexpected dialogs appear too.
  seen.push_back(what);
  if (steps_.empty()) {
    ADD_FAILURE() << "unexpected " << kindName(static_cast<int>(kind)) << ": \"" << what << "\"";
    return std::nullopt;
  }
  Step s = steps_.front();
  // The step is used up even when its kind does not match, so one wrong dialog consumes exactly
  // one step.
  steps_.pop_front();
  if (s.kind != kind) {
    ADD_FAILURE() << "expected a " << kindName(static_cast<int>(s.kind)) << " \"" << s.box.text
                  << "\" but got a " << kindName(static_cast<int>(kind)) << " \"" << what << "\"";
    return std::nullopt;
  }
  return s;
}

Answer ScriptedOperator::message(const MessageBox& box) {
  // Actions are keyed by the 1-based count of message boxes and run before the check.
  if (auto a = actions_.find(++messages_); a != actions_.end()) a->second();
  auto s = next(Kind::Message, box.text);
  // Answer when off script: Yes/No gets No, OK gets OK, and anything else gets Cancel.
  if (!s) return box.buttons == Buttons::YesNo ? Answer::No
                : box.buttons == Buttons::Ok   ? Answer::Ok
                                               : Answer::Cancel;
  EXPECT_EQ(s->box.text, box.text);
  EXPECT_EQ(static_cast<int>(s->box.buttons), static_cast<int>(box.buttons))
      << "buttons of \"" << box.text << "\"";
  // Icon, default button and title are compared only for steps added through expectBox.
  if (s->checkDetails) {
    EXPECT_EQ(static_cast<int>(s->box.icon), static_cast<int>(box.icon))
        << "icon of \"" << box.text << "\"";
    EXPECT_EQ(s->box.defaultButton, box.defaultButton) << "default of \"" << box.text << "\"";
    EXPECT_EQ(s->box.title, box.title) << "title of \"" << box.text << "\"";
  }
  return s->answer;
}

std::optional<std::string> ScriptedOperator::input(const std::string& prompt, const std::string&,
                                                   const std::string&) {
  auto s = next(Kind::Input, prompt);
  if (!s) return std::nullopt;
  EXPECT_EQ(s->box.text, prompt);
  return s->text;
}

std::optional<std::string> ScriptedOperator::chooseOpenFile(const FileChoice& choice) {
  // Kept before matching, so tests can check the filter even when the step fails.
  fileChoices.push_back(choice);
  auto s = next(Kind::Open, "open: " + choice.filter);
  return s ? s->text : std::nullopt;
}

std::optional<std::string> ScriptedOperator::chooseSaveFile(const FileChoice& choice) {
  fileChoices.push_back(choice);
  auto s = next(Kind::Save, "save: " + choice.filter);
  return s ? s->text : std::nullopt;
}

void ScriptedOperator::verifyDone() {
  for (const auto& s : steps_)
    ADD_FAILURE() << "expected " << kindName(static_cast<int>(s.kind)) << " never came: \""
                  << s.box.text << "\"";
  // Cleared so a later call, such as the destructor's, does not report the same steps twice.
  steps_.clear();
}

}  // namespace qv::test

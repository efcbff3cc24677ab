/*
 * Answers message boxes and prompts as text on a pair of streams. A box with choices prints its
 * keys and reads lines until one parses. Without a terminal, or when input ends, the box takes the
 * cautious answer. File choices go through input, with the proposed name as the answer to an empty
 * line.
 */
#include "platform/ConsoleOperator.h"

#include <unistd.h>

#include <cctype>

namespace qv {

namespace {

// Ok offers no choice, so it gets no prompt and message returns Ok at once.
const char* buttonPrompt(Buttons b) {
  switch (b) {
    case Buttons::Ok: return nullptr;
    case Buttons::OkCancel: return "[o]k / [c]ancel";
    case Buttons::YesNo: return "[y]es / [n]o";
    case Buttons::YesNoCancel: return "[y]es / [n]o / [c]ancel";
    case Buttons::RetryCancel: return "[r]etry / [c]ancel";
  }
  return nullptr;
}

// The answer that never moves the machine or loses anything.
Answer cautious(Buttons b) {
  switch (b) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
  }
}

std::optional<Answer> parse(Buttons b, const std::string& line) {
  // Only the first character counts, without regard to case, so "Yes" and "y" both mean yes.
  const char c = line.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
  const bool yes = b == Buttons::YesNo || b == Buttons::YesNoCancel;
  if (yes && c == 'y') return Answer::Yes;
  if (yes && c == 'n') return Answer::No;
  if (b == Buttons::OkCancel && c == 'o') return Answer::Ok;
  if (b == Buttons::RetryCancel && c == 'r') return Answer::Retry;
  // 'c' cancels in every set except YesNo, which has no cancel.
  if (b != Buttons::YesNo && c == 'c') return Answer::Cancel;
  return std::nullopt;
}

}  // namespace

ConsoleOperator::ConsoleOperator(std::FILE* in, std::FILE* out, bool interactive)
    : in_(in), out_(out), interactive_(interactive) {}

bool ConsoleOperator::defaultInteractive() { return isatty(STDIN_FILENO) != 0; }

// Reads up to a newline and drops carriage returns, so CRLF input works. Nothing before EOF gives
// no line, while an empty line gives "".
std::optional<std::string> ConsoleOperator::readLine() {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(in_)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  if (!any) return std::nullopt;
  return line;
}

Answer ConsoleOperator::message(const MessageBox& box) {
  std::fprintf(out_, "%s\n", box.text.c_str());
  const char* choices = buttonPrompt(box.buttons);
  if (!choices) return Answer::Ok;
  if (!interactive_) {
    const Answer a = cautious(box.buttons);
    std::fprintf(out_, "(%s) -> %s\n", choices,
                 a == Answer::No ? "no" : a == Answer::Cancel ? "cancel" : "ok");
    std::fflush(out_);
    return a;
  }
  for (;;) {
    std::fprintf(out_, "%s? ", choices);
    std::fflush(out_);
    auto line = readLine();
    // End of input takes the cautious answer instead of prompting forever.
    if (!line) return cautious(box.buttons);
    // An unrecognised line brings the prompt again.
    if (auto a = parse(box.buttons, *line)) return *a;
  }
}

std::optional<std::string> ConsoleOperator::input(const std::string& prompt, const std::string&,
                                                  const std::string& defaultText) {
  std::fprintf(out_, "%s\n> ", prompt.c_str());
  // Without a terminal nobody types the answer: standard input may hold
  // anything (a pipe meant for something else), so the box is cancelled as
  // a question gets its cautious answer.
  if (!interactive_) {
    std::fprintf(out_, "-> cancel\n");
    std::fflush(out_);
    return std::nullopt;
  }
  std::fflush(out_);
  auto line = readLine();
  if (!line) return std::nullopt;
  // An empty line accepts the default text when there is one.
  if (line->empty() && !defaultText.empty()) return defaultText;
  return line;
}

std::optional<std::string> ConsoleOperator::chooseOpenFile(const FileChoice& choice) {
  return input(choice.title.empty() ? "File to open:" : choice.title, choice.title,
               choice.proposedName);
}

std::optional<std::string> ConsoleOperator::chooseSaveFile(const FileChoice& choice) {
  return input(choice.title.empty() ? "File to save:" : choice.title, choice.title,
               choice.proposedName);
}

}  // namespace qv

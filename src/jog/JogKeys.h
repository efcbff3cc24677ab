#pragma once

#include <functional>

#include "platform/Key.h"

namespace qv {

class JogCommands;
class JogMoves;
class JogPanel;
class JogRates;

// The dialog's keyboard and its two jog modes. Outside coordinate entry the
// form hands every key here first: the arrows, plus and minus press the jog
// buttons (Y shown reversed: Up is "/\", Y+), Esc the stop button, F1 to F4
// change step and speed, F9 and "C" switch the mode, F10 is OK; "H", "Z" and
// "G" open their menus. During the entry only "G" (GO) and "C" (cancel) are
// taken; the rest edit the boxes.
class JogKeys {
 public:
  JogKeys(JogPanel& panel, JogMoves& moves, JogRates& rates, JogCommands& commands,
          std::function<void()> exitjog);

  // Key down, key press (the character) and key up; true when the key was taken.
  bool keyDown(Key key);
  bool keyPress(char c);
  void keyUp(bool autoRepeat);

  // The mode option buttons; false (nothing changed) while a command runs.
  bool setContinuous(bool on);

 private:
  // What a key does when the dialog is not in coordinate entry.
  enum class Action { Press, Larger, Smaller, Faster, Slower, ToggleMode, Exit };
  struct Binding {
    Key key;
    Action action;
    int button;  // the `Command1` button of Press
  };
  static const Binding kBindings[];
  // The key-down table's entry; none for a key left to the form.
  static const Binding* binding(Key key);

  JogPanel& panel_;
  JogMoves& moves_;
  JogRates& rates_;
  JogCommands& commands_;
  std::function<void()> exitjog_;
};

}  // namespace qv

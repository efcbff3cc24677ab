/*
 * Routes keyboard input to the jog parts. keyDown looks the key up in a fixed table and then does
 * one of these: presses a Command1 button through JogMoves, changes a rate in JogRates, flips the
 * mode, or calls the exit callback. keyPress handles the letters, and keyUp ends a continuous jog.
 * Every path asks JogPanel first, so coordinate entry and a running command change what a key
 * does.
 */
#include "jog/JogKeys.h"

#include <cctype>

#include "jog/JogCommands.h"
#include "jog/JogMoves.h"
#include "jog/JogPanel.h"
#include "jog/JogRates.h"

namespace qv {

// Arrow entries are Command1 indices: Up presses 0, Down 1, Left 2 and Right 3, so by
// JogMoves::signOf, Up moves axis 0 towards minus. Entries with -1 press no button.
const JogKeys::Binding JogKeys::kBindings[] = {
    {Key::Escape, Action::Press, JogPanel::kStop},
    {Key::Left, Action::Press, 2},
    {Key::Up, Action::Press, 0},
    {Key::Right, Action::Press, 3},
    {Key::Down, Action::Press, 1},
    {Key::Plus, Action::Press, 4},
    {Key::Minus, Action::Press, 5},
    {Key::F1, Action::Larger, -1},
    {Key::F2, Action::Smaller, -1},
    {Key::F3, Action::Faster, -1},
    {Key::F4, Action::Slower, -1},
    {Key::F9, Action::ToggleMode, -1},
    {Key::F10, Action::Exit, -1},
};

// The search is linear and the first matching entry wins, so a key listed twice keeps its first
// action.
const JogKeys::Binding* JogKeys::binding(Key key) {
  for (const Binding& b : kBindings)
    if (b.key == key) return &b;
  return nullptr;
}

JogKeys::JogKeys(JogPanel& panel, JogMoves& moves, JogRates& rates, JogCommands& commands,
                 std::function<void()> exitjog)
    : panel_(panel), moves_(moves), rates_(rates), commands_(commands),
      exitjog_(std::move(exitjog)) {}

bool JogKeys::keyDown(Key key) {
  // While in entry, returning false leaves every key-down to the edit boxes.
  if (panel_.inEntry()) return false;
  const Binding* b = binding(key);
  if (!b) return false;
  switch (b->action) {
    case Action::Press:
      // A disabled button ignores its key.
      if (panel_.commandEnabled(b->button)) moves_.press(b->button);
      break;
    case Action::Larger:
      rates_.larger();
      break;
    case Action::Smaller:
      rates_.smaller();
      break;
    case Action::Faster:
      rates_.faster();
      break;
    case Action::Slower:
      rates_.slower();
      break;
    case Action::ToggleMode:
      setContinuous(!panel_.continuous());
      break;
    case Action::Exit:
      if (panel_.exitEnabled()) exitjog_();
      break;
  }
  // Any bound key counts as taken, even when its button or exit was disabled and nothing happened.
  return true;
}

bool JogKeys::keyPress(char c) {
  // The char goes through unsigned char before toupper, because a negative char is undefined for
  // it; 'g' and 'G' act alike.
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (panel_.inEntry()) {
    if (k == 'G') commands_.click(JogPanel::kGoto);
    if (k == 'C') exitjog_();
    return k == 'G' || k == 'C';
  }
  if (k != 'H' && k != 'Z' && k != 'G' && k != 'C') return false;
  // Like the arrows, the letters wait until the running jog or command ends.
  if (panel_.running() || panel_.closing()) return true;
  if (k == 'H')
    commands_.click(JogPanel::kHome);
  else if (k == 'Z')
    commands_.click(JogPanel::kZero);
  else if (k == 'G')
    commands_.click(JogPanel::kGoto);
  else
    setContinuous(!panel_.continuous());
  return true;
}

void JogKeys::keyUp(bool autoRepeat) {
  // Auto-repeated releases of a held key are ignored, so a held arrow keeps its continuous jog
  // running; only the real release sets jogstop.
  if (panel_.inEntry() || autoRepeat) return;
  moves_.release();
}

bool JogKeys::setContinuous(bool on) {
  // The mode cannot change mid-command; the repaint puts the option buttons back to the mode that
  // stays after a click toggled them.
  if (panel_.running()) {
    panel_.changed();  // the option buttons show the mode that stays
    return false;
  }
  panel_.setContinuous(on);
  return true;
}

}  // namespace qv

#pragma once

#include <string>

namespace qv {

enum class JogMenu { Home, Zero, Goto };
// The commands of the three popup menus; None for "&Cancel", a blank line or
// a menu closed without a choice.
enum class JogMenuItem {
  None,
  HomeX,
  HomeY,
  HomeZ,
  HomeAll,
  ZeroX,
  ZeroY,
  ZeroZ,
  ZeroAll,
  GotoZero,
  GotoPosition
};

// What the jog rules ask of the form that shows them. The form reads the rest
// (enabled buttons, captions, texts) from the rules when told that the state
// changed.
class JogView {
 public:
  virtual ~JogView() = default;
  // Buttons, captions, mode, speed, step, power and status changed: show
  // them now (the status line is repainted at once).
  virtual void stateChanged() = 0;
  // The keyboard goes back to the invisible key sink.
  virtual void focusSink() = 0;
  // Opens the button's popup menu and gives the item chosen.
  virtual JogMenuItem chooseFromMenu(JogMenu menu) = 0;
  // The X, Y and Z position boxes (0, 1, 2) during coordinate entry.
  virtual std::string positionText(int box) = 0;
  virtual void setPositionText(int box, const std::string& text) = 0;
  // Ends the modal dialog.
  virtual void closeDialog() = 0;
};

}  // namespace qv

#pragma once

#include <QKeyEvent>

#include "platform/Key.h"

namespace qv {

// Qt's key codes as the windows' rules know them: one table for every form.
// Qt names the plus/equals and the minus key after the character typed, so
// each of them has two codes here (with and without Shift).
inline Key keyOf(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Escape:
      return Key::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Return;
    case Qt::Key_Left:
      return Key::Left;
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Right:
      return Key::Right;
    case Qt::Key_Down:
      return Key::Down;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return Key::Plus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return Key::Minus;
    case Qt::Key_F:
      return Key::F;
    case Qt::Key_I:
      return Key::I;
    case Qt::Key_F1:
      return Key::F1;
    case Qt::Key_F2:
      return Key::F2;
    case Qt::Key_F3:
      return Key::F3;
    case Qt::Key_F4:
      return Key::F4;
    case Qt::Key_F9:
      return Key::F9;
    case Qt::Key_F10:
      return Key::F10;
    default:
      return Key::Other;
  }
}

}  // namespace qv

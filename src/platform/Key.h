#pragma once

namespace qv {

// The keys the windows act on, named as the keyboard names them rather than
// by the character they type: the plus/equals key is Plus with or without
// Shift, and so is the keypad's plus. Each form turns its toolkit's key codes
// into these through one table, so the jog dialog and the preview read a key
// alike wherever it means the same to both.
enum class Key { Other, Escape, Return, Left, Up, Right, Down, Plus, Minus, F, I, F1, F2, F3, F4, F9, F10 };

}  // namespace qv

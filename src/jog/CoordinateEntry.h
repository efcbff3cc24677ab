#pragma once

namespace qv {

class JogMoves;
class JogPanel;
struct JogContext;

// Goto's "Enter Position": the X, Y and Z boxes become editable while the
// frame caption blinks; GO rounds what was typed to four decimals and goes
// there, a cancel puts back what the boxes showed before.
class CoordinateEntry {
 public:
  // What the frame, Goto and OK say during the entry. OK cancels the entry
  // only, so it does not read "Cancel" like the Cancel button beside it,
  // which also cancels New Scan.
  static constexpr const char* kFrameCaption = "Enter coordinates";
  static constexpr const char* kGoCaption = "G&O";
  static constexpr const char* kCancelCaption = "Cancel entry";

  CoordinateEntry(const JogContext& context, JogPanel& panel, JogMoves& moves);

  // Runs the entry until GO, a cancel or the dialog closing, then the move.
  void run();
  // GO, only with three complete numbers in the boxes (else a beep): anything
  // else could send an axis to a place nobody typed.
  void go();
  void cancel() { gotostate_ = 2; }
  // Enter in a position box moves the focus on: X to Y, Y to Z, Z to X.
  static int nextBox(int box) { return (box + 1) % 3; }

 private:
  const JogContext& c_;
  JogPanel& panel_;
  JogMoves& moves_;
  // 0 waiting, 1 GO, 2 cancelled.
  int gotostate_ = 0;
};

}  // namespace qv

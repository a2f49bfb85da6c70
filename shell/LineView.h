// The line being typed as the screen shows it, so that it can be shown
// anew in its place: where it starts, and the furthest cell its echo has
// reached (Backspace leaves blanks up to there, and at the window's left
// edge it leaves the character above). Every write goes through the
// console's formatted write, and none is made while inputEcho is off.
#pragma once
#include "core/Types.h"

namespace zarn {

class LineView {
 public:
  // The line starts at the cursor.
  void begin();
  // Writes `n` bytes of the line at the cursor, its end.
  void echo(const u8* text, size_t n);
  // Takes back the last character: backspace, blank, backspace.
  void takeBack();
  // Shows `text` in place of the whole line, the cursor after it.
  void show(const u8* text, size_t n);

 private:
  struct Cell {
    int x = 1, y = 1;  // window-relative, 1-based
  };
  static bool before(const Cell& a, const Cell& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
  Cell cursor() const;
  void reached(const Cell& c);

  Cell start_, furthest_;
  int width_ = 80;
};

}  // namespace zarn

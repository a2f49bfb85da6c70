// The PC text screen as memory: character/attribute cells, a window, the
// current and normal attributes, the video mode and the cursor. Pure logic;
// the host console shows it in a terminal or only keeps it up to date.
//
// Coordinates given to and taken from the public operations are 1-based, as
// scripts see them: screen coordinates for windows and rectangles, window
// coordinates for the cursor. Inside, everything is 0-based.
#pragma once
#include "core/Types.h"
#include "platform/Console.h"

namespace zarn {

struct Cell {
  u8 ch = ' ';
  u8 attr = 7;
  bool operator==(const Cell& o) const { return ch == o.ch && attr == o.attr; }
  bool operator!=(const Cell& o) const { return !(*this == o); }
};

class VirtualScreen {
 public:
  static constexpr int kMaxWidth = 132;
  static constexpr int kMaxHeight = 60;
  // Mode 64 is the mode with more than 25 rows: an 80 x 50 screen, the
  // row count of 8-pixel characters on a VGA.
  static constexpr int kTallMode = 64;
  static constexpr int kTallRows = 50;

  enum CursorShape { kHidden = 0, kBlock = 1, kUnderline = 2 };

  explicit VirtualScreen(int normalAttribute = 7);

  // The console's formatted write (see putChar).
  void write(const char* data, size_t n);
  // Standard output's bytes: a line feed also returns to the left column.
  void writeStdout(const char* data, size_t n);
  // 7 rings the bell (counted, see takeBells), 8 moves left unless at the
  // window's left edge, 10 moves down in the same column, 13 moves to the
  // window's left column; any other byte is stored with the current
  // attribute and the cursor advances, to the next row's left column past
  // the right edge. Moving below the bottom row scrolls the window up.
  void putChar(u8 c);

  void clearWindow();                // blanks in the current attribute, cursor top left
  void gotoXY(int x, int y);         // window-relative; outside the window: ignored
  int whereX() const { return cx_ - winLeft_ + 1; }
  int whereY() const { return cy_ - winTop_ + 1; }
  void setAttribute(int attr) { attr_ = (u8)(attr & 0xFF); }
  int attribute() const { return attr_; }
  int normalAttribute() const { return normalAttr_; }

  // Mode -1 means the current mode. The known modes are 0 and 1 (40 x 25),
  // 2, 3 and 7 (80 x 25) and 64 (80 x 50); any other number is ignored, as
  // a video BIOS ignores a mode it does not have, and the current mode
  // stays. A mode other than the current one is set and the screen cleared
  // (blanks in the normal attribute, cursor home, underline cursor), as the
  // BIOS mode set does; the current mode again leaves the screen as it is.
  // Either way the window becomes the whole screen and the current attribute
  // the normal attribute.
  void selectMode(int mode);
  int mode() const { return mode_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Screen coordinates; false (and no change) unless the window lies on the
  // screen. The cursor goes to the window's top left.
  bool setWindow(int left, int top, int right, int bottom);

  // 0 hidden, 1 block, 2 underline; other values are kept and shown as 2.
  void setCursorShape(int shape) {
    shape_ = shape;
    changes_.any = true;
  }
  int cursorShape() const { return shape_; }

  TextInfo info() const;

  // Rectangles in screen coordinates, 2 bytes a cell (character, attribute),
  // rows top to bottom. Both refuse (false, nothing copied) unless
  // 1 <= left <= right <= width and 1 <= top <= bottom <= height.
  bool readRect(int left, int top, int right, int bottom, u8* cells) const;
  bool writeRect(int left, int top, int right, int bottom, const u8* cells);

  // 0-based access for the renderer and for tests.
  const Cell& cell(int col, int row) const { return cells_[rowMap_[row] * kMaxWidth + col]; }
  int cursorCol() const { return cx_; }
  int cursorRow() const { return cy_; }
  // Puts the cursor anywhere on the screen (0-based), clamped to it; used
  // when a child program has moved the real cursor.
  void placeCursor(int col, int row);
  // Fills the whole screen with blanks in the normal attribute without
  // moving the cursor.
  void blankScreen();

  // Bells rung since the last call.
  u32 takeBells();

  // Change tracking for a renderer: whether anything a terminal shows
  // changed since the last takeChanges, and how the window scrolled
  // meanwhile. When every scroll since then moved the same full-width region,
  // `scrolls` counts them and scrollTop/scrollBottom give the region (0-based
  // rows), so the renderer may move the picture the same way before it
  // compares cells; otherwise `scrollsMixed` is set. The cells are always
  // right; the scroll record is only a hint. `placed` tells that cells were
  // set or the cursor moved other than by the flow of text at the cursor
  // (clearWindow, gotoXY, writeRect, setWindow, selectMode).
  struct Changes {
    bool any = false;
    int scrolls = 0;
    int scrollTop = 0, scrollBottom = -1;
    bool scrollsMixed = false;
    bool modeChanged = false;
    bool placed = false;
  };
  Changes takeChanges();
  bool hasChanges() const { return changes_.any; }

 private:
  Cell& at(int col, int row) { return cells_[rowMap_[row] * kMaxWidth + col]; }
  void lineFeed();
  void scrollWindowUp();
  void fill(int left, int top, int right, int bottom, Cell blank);

  Cell cells_[kMaxWidth * kMaxHeight];
  // Screen row to row of cells_: a full-width window scrolls by turning
  // these instead of moving its cells.
  u8 rowMap_[kMaxHeight];
  int width_ = 80, height_ = 25, mode_ = 3;
  int winLeft_ = 0, winTop_ = 0, winRight_ = 79, winBottom_ = 24;
  int cx_ = 0, cy_ = 0;  // screen coordinates
  u8 attr_ = 7, normalAttr_ = 7;
  int shape_ = kUnderline;
  u32 bells_ = 0;
  Changes changes_;
};

}  // namespace zarn

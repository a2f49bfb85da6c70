/*
 * Keeps a text screen in memory as cells of character and attribute, and notes what changed so
 * that a renderer can catch up later. Written bytes go through the cursor and the current window,
 * wrapping and scrolling inside it. Window, cursor and rectangle calls take 1-based coordinates,
 * except placeCursor(), while the members count from 0. Scrolling a full-width window turns the
 * row map rather than moving cells, so cells must be reached through the accessors. Each change is
 * merged into one record, which takeChanges() hands over and clears.
 */
#include "platform/VirtualScreen.h"

#include <cstring>

namespace zarn {

namespace {

struct ModeShape {
  int mode, width, height;
};

// The text modes the screen knows; anything else is ignored by selectMode.
constexpr ModeShape kModes[] = {
    {0, 40, 25}, {1, 40, 25}, {2, 80, 25}, {3, 80, 25}, {7, 80, 25},
    {VirtualScreen::kTallMode, 80, VirtualScreen::kTallRows},
};

const ModeShape* findMode(int mode) {
  for (const ModeShape& m : kModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

static_assert(VirtualScreen::kTallRows <= VirtualScreen::kMaxHeight, "tall mode must fit");

}  // namespace

VirtualScreen::VirtualScreen(int normalAttribute) {
  for (int row = 0; row < kMaxHeight; ++row) rowMap_[row] = (u8)row;
  normalAttr_ = (u8)(normalAttribute & 0x7F);
  attr_ = normalAttr_;
  blankScreen();
  // Blanking has just marked the screen as changed; a new screen starts with a clean record.
  changes_ = Changes();
}

namespace {
// Bell, backspace, line feed and carriage return; every other byte is a cell.
constexpr u32 kControlMask = 1u << 7 | 1u << 8 | 1u << 10 | 1u << 13;
// The comparison also keeps the shift count below 32, beyond which the shift would be undefined.
inline bool isControl(u8 c) { return c < 14 && ((kControlMask >> c) & 1u); }
}  // namespace

// putChar for every byte, with runs of ordinary bytes stored a row at a time.
void VirtualScreen::writeStdout(const char* data, size_t n) {
  const char* p = data;
  const char* end = data + n;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', (size_t)(end - p)));
    if (!lf) {
      write(p, (size_t)(end - p));
      return;
    }
    write(p, (size_t)(lf - p));
    // A line feed alone keeps the column, so the carriage return is added: "a\nb" puts b under a
    // at the window's left edge.
    write("\r\n", 2);
    p = lf + 1;
  }
}

void VirtualScreen::write(const char* data, size_t n) {
  if (n == 0) return;
  changes_.any = true;
  size_t i = 0;
  while (i < n) {
    u8 c = (u8)data[i];
    if (isControl(c)) {
      putChar(c);
      ++i;
      continue;
    }
    Cell* dst = &at(cx_, cy_);
    // Cells from the cursor to the window's right edge, both included: at column 78 with the edge
    // at 79, two. A longer run wraps and goes round the loop again.
    size_t room = (size_t)(winRight_ - cx_ + 1);
    size_t end = i;
    while (end < n && end - i < room && !isControl((u8)data[end])) {
      dst->ch = (u8)data[end++];
      dst->attr = attr_;
      ++dst;
    }
    cx_ += (int)(end - i);
    i = end;
    if (cx_ > winRight_) {
      cx_ = winLeft_;
      lineFeed();
    }
  }
}

void VirtualScreen::putChar(u8 c) {
  changes_.any = true;
  switch (c) {
    case 7:
      ++bells_;
      return;
    // Only moves the cursor, stopping at the window's left edge; the cell keeps its character.
    case 8:
      if (cx_ > winLeft_) --cx_;
      return;
    case 10:
      lineFeed();
      return;
    case 13:
      cx_ = winLeft_;
      return;
    default:
      break;
  }
  Cell& cell = at(cx_, cy_);
  cell.ch = c;
  cell.attr = attr_;
  // Wraps as soon as the last column is filled, so writing the window's bottom right cell scrolls
  // at once.
  if (++cx_ > winRight_) {
    cx_ = winLeft_;
    lineFeed();
  }
}

void VirtualScreen::lineFeed() {
  if (cy_ < winBottom_) {
    ++cy_;
    return;
  }
  scrollWindowUp();
}

void VirtualScreen::scrollWindowUp() {
  bool fullWidth = winLeft_ == 0 && winRight_ == width_ - 1;
  if (fullWidth) {
    // For rows 0 to 24, a map of 0, 1, ..., 24 becomes 1, ..., 24, 0: the old top row's storage
    // returns as the bottom row and is blanked below.
    u8 first = rowMap_[winTop_];
    std::memmove(&rowMap_[winTop_], &rowMap_[winTop_ + 1], (size_t)(winBottom_ - winTop_));
    rowMap_[winBottom_] = first;
  } else {
    // A map entry stands for a whole row, including columns outside the window, so here the cells
    // themselves must move.
    int w = winRight_ - winLeft_ + 1;
    for (int row = winTop_; row < winBottom_; ++row)
      std::memmove(&at(winLeft_, row), &at(winLeft_, row + 1), sizeof(Cell) * (size_t)w);
  }
  Cell blank;
  blank.attr = attr_;
  fill(winLeft_, winBottom_, winRight_, winBottom_, blank);

  // The record can describe repeated scrolls of one full-width region only. Two scrolls of rows 0
  // to 24 and one of rows 5 to 10 give a count of 3 with scrollsMixed set, and the region stays 0
  // to 24.
  if (!fullWidth) {
    changes_.scrollsMixed = true;
  } else if (changes_.scrolls == 0) {
    changes_.scrollTop = winTop_;
    changes_.scrollBottom = winBottom_;
  } else if (changes_.scrollTop != winTop_ || changes_.scrollBottom != winBottom_) {
    changes_.scrollsMixed = true;
  }
  ++changes_.scrolls;
}

void VirtualScreen::fill(int left, int top, int right, int bottom, Cell blank) {
  for (int row = top; row <= bottom; ++row) {
    Cell* p = &at(left, row);
    for (Cell* end = p + (right - left + 1); p != end; ++p) *p = blank;
  }
  changes_.any = true;
}

void VirtualScreen::clearWindow() {
  Cell blank;
  blank.attr = attr_;
  fill(winLeft_, winTop_, winRight_, winBottom_, blank);
  cx_ = winLeft_;
  cy_ = winTop_;
  changes_.placed = true;
}

// Covers the largest size, not just the current mode's, so no old text shows up when a taller mode
// is selected.
void VirtualScreen::blankScreen() {
  Cell blank;
  blank.attr = normalAttr_;
  fill(0, 0, kMaxWidth - 1, kMaxHeight - 1, blank);
}

void VirtualScreen::gotoXY(int x, int y) {
  // Relative to the window; a position outside it is ignored and the cursor stays. With winLeft_
  // at 10, x = 1 gives column 10.
  if (x < 1 || y < 1 || x > winRight_ - winLeft_ + 1 || y > winBottom_ - winTop_ + 1) return;
  cx_ = winLeft_ + x - 1;
  cy_ = winTop_ + y - 1;
  changes_.any = true;
  changes_.placed = true;
}

// Takes 0-based screen coordinates, ignores the window and clamps to the screen instead of
// refusing.
void VirtualScreen::placeCursor(int col, int row) {
  cx_ = col < 0 ? 0 : (col >= width_ ? width_ - 1 : col);
  cy_ = row < 0 ? 0 : (row >= height_ ? height_ - 1 : row);
  changes_.any = true;
}

void VirtualScreen::selectMode(int mode) {
  // -1 selects the current mode again. Then, as for an unknown mode, picture and cursor stay, but
  // window and attribute are still reset.
  if (mode == -1) mode = mode_;
  const ModeShape* shape = findMode(mode);
  if (shape && shape->mode != mode_) {
    mode_ = shape->mode;
    width_ = shape->width;
    height_ = shape->height;
    blankScreen();
    cx_ = cy_ = 0;
    shape_ = kUnderline;
    changes_.modeChanged = true;
  }
  winLeft_ = winTop_ = 0;
  winRight_ = width_ - 1;
  winBottom_ = height_ - 1;
  attr_ = normalAttr_;
  changes_.any = true;
  changes_.placed = true;
}

// Bounds are inclusive. A refused window changes nothing; an accepted one moves the cursor to its
// top left corner.
bool VirtualScreen::setWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > width_ || top < 1 || top > bottom || bottom > height_)
    return false;
  winLeft_ = left - 1;
  winTop_ = top - 1;
  winRight_ = right - 1;
  winBottom_ = bottom - 1;
  cx_ = winLeft_;
  cy_ = winTop_;
  changes_.any = true;
  changes_.placed = true;
  return true;
}

TextInfo VirtualScreen::info() const {
  TextInfo ti;
  ti.winLeft = winLeft_ + 1;
  ti.winTop = winTop_ + 1;
  ti.winRight = winRight_ + 1;
  ti.winBottom = winBottom_ + 1;
  ti.attribute = attr_;
  ti.normalAttribute = normalAttr_;
  ti.currentMode = mode_;
  ti.screenHeight = height_;
  ti.screenWidth = width_;
  ti.curX = whereX();
  ti.curY = whereY();
  return ti;
}

// Fills `cells` row by row with two bytes a cell, character then attribute, so 80 by 25 cells need
// 4000 bytes. Coordinates are the screen's, not the window's.
bool VirtualScreen::readRect(int left, int top, int right, int bottom, u8* cells) const {
  if (left < 1 || left > right || right > width_ || top < 1 || top > bottom || bottom > height_)
    return false;
  for (int row = top - 1; row < bottom; ++row)
    for (int col = left - 1; col < right; ++col) {
      const Cell& c = cell(col, row);
      *cells++ = c.ch;
      *cells++ = c.attr;
    }
  return true;
}

// Takes the layout readRect() produces, so a saved rectangle can be put back; the cursor does not
// move.
bool VirtualScreen::writeRect(int left, int top, int right, int bottom, const u8* cells) {
  if (left < 1 || left > right || right > width_ || top < 1 || top > bottom || bottom > height_)
    return false;
  for (int row = top - 1; row < bottom; ++row)
    for (int col = left - 1; col < right; ++col) {
      Cell& c = at(col, row);
      c.ch = *cells++;
      c.attr = *cells++;
    }
  changes_.any = true;
  changes_.placed = true;
  return true;
}

// Reading resets the count, so each bell is reported once.
u32 VirtualScreen::takeBells() {
  u32 n = bells_;
  bells_ = 0;
  return n;
}

VirtualScreen::Changes VirtualScreen::takeChanges() {
  Changes c = changes_;
  changes_ = Changes();
  return c;
}

}  // namespace zarn

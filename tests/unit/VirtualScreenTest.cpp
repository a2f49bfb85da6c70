/*
 * Drives a text screen held in memory with written bytes and direct calls, then reads back its
 * cells, cursor, window and recorded changes. Two ways of counting meet here: cell, cursorCol and
 * cursorRow count from 0 on the whole screen, while gotoXY, whereX and whereY count from 1 inside
 * the window. Windows and rectangles are given from 1 on the whole screen, with both corners
 * included. takeBells and takeChanges hand over what has gathered and reset it, so a test that
 * wants only its own changes empties the record first.
 */
#include "platform/VirtualScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

// The characters of a screen row (0-based), trailing blanks removed.
std::string rowText(const VirtualScreen& s, int row) {
  std::string text;
  for (int col = 0; col < s.width(); ++col) text += (char)s.cell(col, row).ch;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void put(VirtualScreen& s, const std::string& text) { s.write(text.data(), text.size()); }

TEST(VirtualScreenTest, StartsAsEightyByTwentyFiveColourScreen) {
  VirtualScreen s;
  TextInfo ti = s.info();
  EXPECT_EQ(ti.currentMode, 3);
  EXPECT_EQ(ti.screenWidth, 80);
  EXPECT_EQ(ti.screenHeight, 25);
  EXPECT_EQ(ti.winLeft, 1);
  EXPECT_EQ(ti.winTop, 1);
  EXPECT_EQ(ti.winRight, 80);
  EXPECT_EQ(ti.winBottom, 25);
  EXPECT_EQ(ti.attribute, 7);
  EXPECT_EQ(ti.normalAttribute, 7);
  EXPECT_EQ(ti.curX, 1);
  EXPECT_EQ(ti.curY, 1);
}

// Each case starts on a fresh screen. Backspace, line feed and carriage return only move the
// cursor, bell only adds to a count, and other control bytes fill a cell like a letter.
TEST(VirtualScreenTest, ControlBytesMoveTheCursor) {
  struct Case {
    const char* name;
    std::string text;
    int x, y;            // cursor afterwards, window-relative
    std::string row0;    // first row afterwards
    u32 bells;
  };
  const std::vector<Case> cases = {
      {"plain text advances", "abc", 4, 1, "abc", 0},
      {"backspace moves left", "abc\b", 3, 1, "abc", 0},
      {"backspace stops at the left edge", "\b\bx", 2, 1, "x", 0},
      {"backspace does not erase", "ab\b\bX", 2, 1, "Xb", 0},
      {"line feed keeps the column", "ab\ncd", 5, 2, "ab", 0},
      {"carriage return goes to column 1", "abc\rX", 2, 1, "Xbc", 0},
      {"bell only rings", "a\a\ab", 3, 1, "ab", 2},
      {"other control bytes are stored", "\t\x1b", 3, 1, "\t\x1b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualScreen s;
    put(s, c.text);
    EXPECT_EQ(s.whereX(), c.x);
    EXPECT_EQ(s.whereY(), c.y);
    EXPECT_EQ(rowText(s, 0), c.row0);
    EXPECT_EQ(s.takeBells(), c.bells);
    // The first call emptied the count, so a bell is reported once.
    EXPECT_EQ(s.takeBells(), 0u);
  }
}

// Each cell keeps the attribute that was current when it was written; a later change does not
// recolour it.
TEST(VirtualScreenTest, WritesWithTheCurrentAttribute) {
  VirtualScreen s;
  put(s, "a");
  s.setAttribute(0x1E);
  put(s, "b");
  s.setAttribute(0x1234);  // low 8 bits only
  put(s, "c");
  EXPECT_EQ(s.cell(0, 0).attr, 7);
  EXPECT_EQ(s.cell(1, 0).attr, 0x1E);
  EXPECT_EQ(s.cell(2, 0).attr, 0x34);
  EXPECT_EQ(s.cell(3, 0).attr, 7);  // untouched blank
}

TEST(VirtualScreenTest, WrapsPastTheRightEdge) {
  VirtualScreen s;
  // The 79 dots leave one free column: "A" fills it and moves the cursor to the next row, where
  // "B" lands.
  put(s, std::string(79, '.') + "AB");
  EXPECT_EQ(s.cell(79, 0).ch, 'A');
  EXPECT_EQ(s.cell(0, 1).ch, 'B');
  EXPECT_EQ(s.whereX(), 2);
  EXPECT_EQ(s.whereY(), 2);

  // Filling the last column moves the cursor at once, not at the next byte.
  VirtualScreen t;
  put(t, std::string(80, 'x'));
  EXPECT_EQ(t.whereX(), 1);
  EXPECT_EQ(t.whereY(), 2);
}

TEST(VirtualScreenTest, ScrollsBelowTheBottomRow) {
  VirtualScreen s;
  // The last line goes without a line break, because a break on row 25 would already scroll
  // "line0" away before it is checked.
  for (int i = 0; i < 25; ++i) put(s, "line" + std::to_string(i) + (i < 24 ? "\r\n" : ""));
  EXPECT_EQ(rowText(s, 0), "line0");
  // Changed before the scroll so that the new row's blanks can be told from the old ones, which
  // carry attribute 7.
  s.setAttribute(0x4F);
  put(s, "\r\nlast");
  EXPECT_EQ(rowText(s, 0), "line1");
  EXPECT_EQ(rowText(s, 23), "line24");
  EXPECT_EQ(rowText(s, 24), "last");
  EXPECT_EQ(s.whereY(), 25);
  // The row that scrolled in is blank in the current attribute.
  EXPECT_EQ(s.cell(79, 24).ch, ' ');
  EXPECT_EQ(s.cell(79, 24).attr, 0x4F);

  // Writing the bottom-right cell scrolls straight away.
  VirtualScreen t;
  t.gotoXY(80, 25);
  put(t, "Z");
  // Written on row 25, but already one row higher when it is read, because of the scroll.
  EXPECT_EQ(t.cell(79, 23).ch, 'Z');
  EXPECT_EQ(t.whereX(), 1);
  EXPECT_EQ(t.whereY(), 25);
}

TEST(VirtualScreenTest, WindowConfinesWritingScrollingAndClearing) {
  VirtualScreen s;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      // The last write fills the bottom-right cell and so scrolls the screen, which leaves row 24
      // blank. The checks below look at rows 4 to 8, which stay full.
      s.gotoXY(col + 1, row + 1);
      put(s, "#");
    }
  ASSERT_TRUE(s.setWindow(11, 6, 15, 8));  // 5 x 3 cells
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 1);
  s.setAttribute(0x20);
  s.clearWindow();
  put(s, "abcdefg\nh\rij\b\bk\b\b\bXYZ\r\n\r\n!");
  // "abcde" fills row 1, "fg" wraps; LF keeps column 3, then CR, "ij";
  // the backspaces stop at the window's left edge; "XYZ" overwrites;
  // the last line feeds scroll the window rows only.
  EXPECT_EQ(rowText(s, 4), std::string(80, '#'));
  EXPECT_EQ(rowText(s, 8), std::string(80, '#'));
  auto inside = [&](int row) {
    std::string t;
    for (int col = 10; col < 15; ++col) t += (char)s.cell(col, row).ch;
    return t;
  };
  // "XYZ" was written on the third window row, over "k", "j" and "h". The two line feeds there
  // each scroll the window by one row and bring it to the first.
  EXPECT_EQ(inside(5), "XYZ  ");  // was "fg" + "ij" row, scrolled up twice
  EXPECT_EQ(inside(6), "     ");
  EXPECT_EQ(inside(7), "!    ");
  // These two cells touch the window on its left and right side, so a scroll or clear that went
  // one column too far would show.
  EXPECT_EQ(s.cell(9, 5).ch, '#');
  EXPECT_EQ(s.cell(15, 7).ch, '#');
  EXPECT_EQ(s.cell(14, 6).attr, 0x20);
  EXPECT_EQ(s.whereX(), 2);
  EXPECT_EQ(s.whereY(), 3);

  TextInfo ti = s.info();
  EXPECT_EQ(ti.winLeft, 11);
  EXPECT_EQ(ti.winBottom, 8);

  // A left edge of 0, a right edge before the left one and an edge past the screen are refused,
  // and the window set before stays in force.
  EXPECT_FALSE(s.setWindow(0, 1, 5, 5));
  EXPECT_FALSE(s.setWindow(5, 5, 4, 5));
  EXPECT_FALSE(s.setWindow(1, 1, 81, 25));
  EXPECT_EQ(s.info().winLeft, 11);
}

TEST(VirtualScreenTest, GotoIsWindowRelativeAndIgnoresOutsidePositions) {
  VirtualScreen s;
  ASSERT_TRUE(s.setWindow(21, 11, 30, 15));
  // Column 3 of a window that begins at column 21 is screen column 23, which is 22 counted from 0.
  s.gotoXY(3, 2);
  EXPECT_EQ(s.cursorCol(), 22);
  EXPECT_EQ(s.cursorRow(), 11);
  // The window is 10 by 5, so 11 and 6 are the first positions outside. They leave the cursor
  // where it was instead of moving it to the nearest edge.
  const int outside[][2] = {{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-5, 3}, {40, 20}};
  for (const auto& p : outside) {
    s.gotoXY(p[0], p[1]);
    EXPECT_EQ(s.whereX(), 3) << p[0] << "," << p[1];
    EXPECT_EQ(s.whereY(), 2) << p[0] << "," << p[1];
  }
  s.gotoXY(10, 5);
  EXPECT_EQ(s.whereX(), 10);
  EXPECT_EQ(s.whereY(), 5);
}

TEST(VirtualScreenTest, RectanglesRoundTripAndRefuseOffScreen) {
  VirtualScreen s;
  s.gotoXY(10, 5);
  s.setAttribute(0x1F);
  put(s, "AB");
  s.gotoXY(10, 6);
  put(s, "CD");

  // Two bytes for each cell, character then attribute, row by row: 2 x 2 cells take 8 bytes. The
  // caller has to provide that much room.
  u8 cells[8] = {};
  ASSERT_TRUE(s.readRect(10, 5, 11, 6, cells));
  const u8 expected[8] = {'A', 0x1F, 'B', 0x1F, 'C', 0x1F, 'D', 0x1F};
  EXPECT_EQ(std::vector<u8>(cells, cells + 8), std::vector<u8>(expected, expected + 8));

  // Unlike written text, a rectangle that covers the bottom-right cell does not scroll: "A" and
  // "D" stay where they were put.
  ASSERT_TRUE(s.writeRect(79, 24, 80, 25, cells));
  EXPECT_EQ(s.cell(78, 23).ch, 'A');
  EXPECT_EQ(s.cell(79, 24).ch, 'D');
  EXPECT_EQ(s.cell(79, 24).attr, 0x1F);

  u8 one[2] = {};
  ASSERT_TRUE(s.readRect(80, 25, 80, 25, one));
  EXPECT_EQ(one[0], 'D');

  struct Rect {
    int l, t, r, b;
  };
  const Rect refused[] = {
      {0, 1, 1, 1},    {1, 0, 1, 1},  {1, 1, 81, 1}, {1, 1, 1, 26},
      {5, 1, 4, 1},    {1, 5, 1, 4},  {79, 24, 81, 25}, {-3, -3, 2, 2},
  };
  for (const Rect& r : refused) {
    SCOPED_TRACE(testing::Message() << r.l << "," << r.t << "," << r.r << "," << r.b);
    // Known values show that a refused read leaves the buffer alone. A rectangle partly on the
    // screen is refused whole, not clipped.
    u8 buf[4] = {1, 2, 3, 4};
    EXPECT_FALSE(s.readRect(r.l, r.t, r.r, r.b, buf));
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
    const u8 src[4] = {'?', 0x70, '?', 0x70};
    EXPECT_FALSE(s.writeRect(r.l, r.t, r.r, r.b, src));
  }
  // Nothing of the refused writes reached the screen.
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) EXPECT_NE(s.cell(col, row).ch, '?');

  // The rule follows the mode's size.
  s.selectMode(1);
  EXPECT_FALSE(s.readRect(41, 1, 41, 1, one));
  EXPECT_TRUE(s.readRect(40, 25, 40, 25, one));
  s.selectMode(VirtualScreen::kTallMode);
  EXPECT_TRUE(s.readRect(80, 50, 80, 50, one));
  EXPECT_FALSE(s.readRect(80, 51, 80, 51, one));
}

// Selecting a mode resets the window and the attribute in every case here. Text and cursor shape
// are lost only when the mode really changes; -1, 3 and the unknown numbers leave them as they
// were.
TEST(VirtualScreenTest, ModeChangeClearsResetsWindowAndAttribute) {
  struct Case {
    int mode;
    int expectMode, width, height;
  };
  const std::vector<Case> cases = {
      {0, 0, 40, 25},  {1, 1, 40, 25}, {2, 2, 80, 25}, {7, 7, 80, 25},
      {64, 64, 80, 50}, {3, 3, 80, 25}, {-1, 3, 80, 25},
      {5, 3, 80, 25},  {99, 3, 80, 25}, {-2, 3, 80, 25},  // unknown modes are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VirtualScreen s;
    put(s, "keep");
    ASSERT_TRUE(s.setWindow(5, 5, 20, 10));
    s.setAttribute(0x4E);
    s.setCursorShape(VirtualScreen::kBlock);
    s.selectMode(c.mode);
    TextInfo ti = s.info();
    EXPECT_EQ(ti.currentMode, c.expectMode);
    EXPECT_EQ(ti.screenWidth, c.width);
    EXPECT_EQ(ti.screenHeight, c.height);
    EXPECT_EQ(ti.winLeft, 1);
    EXPECT_EQ(ti.winTop, 1);
    EXPECT_EQ(ti.winRight, c.width);
    EXPECT_EQ(ti.winBottom, c.height);
    EXPECT_EQ(ti.attribute, 7);
    bool changed = c.expectMode != 3;
    // A new mode clears the screen and homes the cursor; the current mode
    // again leaves both alone.
    EXPECT_EQ(rowText(s, 0), changed ? "" : "keep");
    EXPECT_EQ(s.cursorShape(), changed ? VirtualScreen::kUnderline : VirtualScreen::kBlock);
    if (changed) {
      EXPECT_EQ(ti.curX, 1);
      EXPECT_EQ(ti.curY, 1);
    } else {
      EXPECT_EQ(s.cursorCol(), 4);  // the window's top left, set by setWindow
      EXPECT_EQ(s.cursorRow(), 4);
    }
  }
}

TEST(VirtualScreenTest, FortyColumnModeWrapsAtColumnForty) {
  VirtualScreen s;
  s.selectMode(1);
  // 40 letters fill the first row, and the 41st starts the second.
  put(s, std::string(41, 'w'));
  EXPECT_EQ(s.whereX(), 2);
  EXPECT_EQ(s.whereY(), 2);
  EXPECT_EQ(s.cell(0, 1).ch, 'w');
}

TEST(VirtualScreenTest, TallModeScrollsAtRowFifty) {
  VirtualScreen s;
  s.selectMode(VirtualScreen::kTallMode);
  // The fiftieth line break comes on the bottom row and scrolls once, so "r0" is gone, "r49" sits
  // on row 48 and the cursor waits on an empty last row.
  for (int i = 0; i < 50; ++i) put(s, "r" + std::to_string(i) + "\r\n");
  EXPECT_EQ(rowText(s, 0), "r1");
  EXPECT_EQ(rowText(s, 48), "r49");
  EXPECT_EQ(s.whereY(), 50);
}

TEST(VirtualScreenTest, ChangesRecordScrollsForARenderer) {
  VirtualScreen s;
  // Empties the record of the new screen, so that what follows is counted alone.
  s.takeChanges();
  EXPECT_FALSE(s.hasChanges());
  s.gotoXY(1, 25);
  // Each line feed on the bottom row scrolls the full window once. The region is reported with
  // rows counted from 0, both ends included, hence 0 to 24.
  put(s, "\n\n\n");
  VirtualScreen::Changes c = s.takeChanges();
  EXPECT_TRUE(c.any);
  EXPECT_EQ(c.scrolls, 3);
  EXPECT_EQ(c.scrollTop, 0);
  EXPECT_EQ(c.scrollBottom, 24);
  EXPECT_FALSE(c.scrollsMixed);
  EXPECT_FALSE(s.hasChanges());

  // A narrower window's scroll cannot be replayed by a terminal.
  ASSERT_TRUE(s.setWindow(2, 1, 80, 25));
  s.gotoXY(1, 25);
  put(s, "\n");
  EXPECT_TRUE(s.takeChanges().scrollsMixed);

  // Two different full-width regions cannot either.
  ASSERT_TRUE(s.setWindow(1, 1, 80, 10));
  s.gotoXY(1, 10);
  put(s, "\n");
  ASSERT_TRUE(s.setWindow(1, 11, 80, 25));
  // Row 15 is the last row of this window, which spans screen rows 11 to 25. The record has one
  // top and one bottom, so it cannot describe this scroll together with that of rows 1 to 10.
  s.gotoXY(1, 15);
  put(s, "\n");
  EXPECT_TRUE(s.takeChanges().scrollsMixed);
}

// Text flowing on at the cursor (and scrolling) is not "placed"; clearing,
// moving the cursor, putting cells and setting a window or mode are. The
// renderer keeps a child program's output in view only across the first.
TEST(VirtualScreenTest, ChangesTellPlacedFromFlowingText) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and work only on
    // the screen passed in.
    void (*change)(VirtualScreen& s);
    bool placed;
  };
  const Case cases[] = {
      {"text", [](VirtualScreen& s) { put(s, "prompt> typed"); }, false},
      {"control bytes and a scroll", [](VirtualScreen& s) { put(s, "\a\b\r" + std::string(30, '\n')); }, false},
      {"a wrap at the right edge", [](VirtualScreen& s) { put(s, std::string(100, 'w')); }, false},
      {"cursor shape", [](VirtualScreen& s) { s.setCursorShape(0); }, false},
      {"clear", [](VirtualScreen& s) { s.clearWindow(); }, true},
      {"goto", [](VirtualScreen& s) { s.gotoXY(10, 3); }, true},
      {"a rectangle",
       [](VirtualScreen& s) {
         const u8 cell[2] = {'A', 0x1E};
         s.writeRect(1, 1, 1, 1, cell);
       },
       true},
      {"a window", [](VirtualScreen& s) { s.setWindow(1, 1, 40, 10); }, true},
      {"the same mode again", [](VirtualScreen& s) { s.selectMode(-1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualScreen s;
    // Without this, marks left from setting up the screen could be mistaken for the effect of the
    // change under test.
    s.takeChanges();
    c.change(s);
    VirtualScreen::Changes changes = s.takeChanges();
    // Holds for every case, even for a new cursor shape, which alters no cell: "any" tells that
    // something changed, "placed" what kind of change it was.
    EXPECT_TRUE(changes.any);
    EXPECT_EQ(changes.placed, c.placed);
  }
}

}  // namespace
}  // namespace zarn

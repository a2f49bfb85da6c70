#include "platform/HostConsole.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "TestPipe.h"
#include "platform/HostKeyboard.h"
#include "platform/KeyDecoder.h"
#include "platform/Platform.h"

namespace zarn {
namespace {

// ---- Stream mode -------------------------------------------------------

TEST(HostConsoleTest, StreamDropsACarriageReturnRightAfterALineFeed) {
  struct Step {
    bool console;  // write() or writeStdout()
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"printl line ends", {{true, "a\n\r"}, {true, "b\n\r"}}, "a\nb\n"},
      {"pair split between calls", {{true, "a\n"}, {true, "\rb"}}, "a\nb"},
      {"CR LF is left alone", {{true, "a\r\nb"}}, "a\r\nb"},
      {"only the first CR goes", {{true, "\n\r\r"}}, "\n\r"},
      {"a lone CR stays", {{true, "\rx"}, {true, "\r"}}, "\rx\r"},
      {"standard output is unchanged", {{false, "x\n\r"}, {false, "\n"}, {false, "\ry"}}, "x\n\r\n\ry"},
      {"the paths keep their order", {{true, "a"}, {false, "b\n"}, {true, "c"}, {false, "d"}}, "ab\ncd"},
      {"a console CR after a standard-output LF", {{false, "e\n"}, {true, "\rf"}}, "e\nf"},
      {"empty writes change nothing", {{true, "a\n"}, {true, ""}, {false, ""}, {true, "\r"}}, "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink and console for each case: whether the last byte was a line feed carries over
    // between calls, so a shared console could drop the first CR of the next case.
    CaptureSink sink;
    HostConsole con(&sink, HostConsole::Mode::Stream);
    for (const Step& s : c.steps) {
      if (s.console)
        con.write(s.text.data(), s.text.size());
      else
        con.writeStdout(s.text.data(), s.text.size());
    }
    con.flush();
    EXPECT_EQ(sink.bytes, c.out);
  }
}

// The input lines come to 53,890 bytes, of which 48,890 remain once each CR is dropped. With the
// 40,000 bytes of standard output and the last line feed, 88,891 bytes must arrive in order, with
// nothing lost or doubled where a buffer fills up.
TEST(HostConsoleTest, StreamOutputLargerThanTheBufferStaysWhole) {
  CaptureSink sink;
  HostConsole con(&sink, HostConsole::Mode::Stream);
  con.setRenderInterval(0);
  std::string in, expected;
  for (int i = 0; i < 5000; ++i) {
    std::string line = "line " + std::to_string(i);
    in += line + "\n\r";
    expected += line + "\n";
  }
  std::string big(40000, 'q');
  con.write(in.data(), in.size());
  con.writeStdout(big.data(), big.size());
  // This pair follows standard output, not console text, and its CR must go all the same.
  con.write("\n\r", 2);
  con.flush();
  EXPECT_EQ(sink.bytes, expected + big + "\n");
}

TEST(HostConsoleTest, StreamKeepsTheVirtualCursorRight) {
  CaptureSink sink;
  HostConsole con(&sink, HostConsole::Mode::Stream);
  con.write("abc", 3);
  EXPECT_EQ(con.whereX(), 4);
  con.write("\n\r", 2);  // the CR is not passed on but still moves the cursor
  EXPECT_EQ(con.whereX(), 1);
  EXPECT_EQ(con.whereY(), 2);
  con.writeStdout("xy\n", 3);  // standard output's LF is CR LF on the screen
  EXPECT_EQ(con.whereX(), 1);
  EXPECT_EQ(con.whereY(), 3);
  // In stream mode a cursor move changes the virtual position alone; the expected bytes below hold
  // nothing for it.
  con.gotoXY(10, 10);
  con.write("\a", 1);  // the bell byte goes out as it is
  con.flush();
  EXPECT_EQ(sink.bytes, "abc\nxy\n\a");
  // Still column 10: the bell takes no cell and does not advance the cursor.
  EXPECT_EQ(con.info().curX, 10);
  EXPECT_FALSE(con.isTerminal());
}

// ---- Terminal mode -----------------------------------------------------

// A small VT terminal: enough of CUP, SGR, ED, DECSTBM, DECTCEM and LF to
// check that what the console sends draws the virtual screen.
class MiniTerminal {
 public:
  // The scrolling region starts as the whole terminal, rows 0 to rows - 1.
  MiniTerminal(int cols, int rows)
      : cols_(cols), rows_(rows), cells_((size_t)(cols * rows)), bottom_(rows - 1) {}

  // Position, colours and scrolling region persist between calls, but an escape sequence must be
  // complete within one call. A failed ASSERT leaves this function only, so the calling test goes
  // on with a half-fed terminal.
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = (unsigned char)bytes[i];
      if (c == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        // The parameters run up to the first byte in 0x40..0x7E, which names the command. For ESC
        // [ 2;5H, params becomes "2;5" and the final byte is H.
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) params += bytes[j++];
        ASSERT_LT(j, bytes.size());
        csi(params, bytes[j]);
        // Stops on the final byte; the loop's increment then steps past it.
        i = j;
      } else if (c == '\n') {
        lineFeed();
      } else if (c == '\r') {
        col_ = 0;
      } else if (c == '\a') {
        ++bells;
      } else {
        ASSERT_GE(c, 0x20) << "control byte drawn";
        // A character in the last column leaves col_ equal to cols_, and the wrap happens when
        // another one is drawn. On 100 columns the 101st character goes to column 0 of the next
        // row. Without the delay, filling the bottom right corner would scroll the picture.
        if (col_ >= cols_) {  // pending wrap
          col_ = 0;
          lineFeed();
        }
        Cell& cell = at(col_, row_);
        cell.ch = c;
        cell.attr = attr_;
        ++col_;
      }
    }
  }

  struct Cell {
    unsigned char ch = ' ';
    int attr = -1;  // -1: the terminal's default colours
  };
  // Zero-based, while the console's own coordinates start at 1. The range is not checked.
  const Cell& cell(int col, int row) const { return cells_[(size_t)(row * cols_ + col)]; }
  int col() const { return col_; }
  int row() const { return row_; }
  bool cursorVisible = true;
  int cursorStyle = 0;
  int bells = 0;

 private:
  Cell& at(int col, int row) { return cells_[(size_t)(row * cols_ + col)]; }
  // Blanks have the terminal's default colours, not the current ones, and the cursor stays where
  // it is.
  void clear() {
    for (Cell& c : cells_) c = Cell();
  }
  // Moves down without touching the column. On the region's last row the region scrolls up
  // instead, and rows outside it keep their text; on the terminal's last row below a region
  // nothing moves.
  void lineFeed() {
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r)
        for (int c = 0; c < cols_; ++c) at(c, r) = at(c, r + 1);
      // The new row has attribute -1, so a console that relies on scrolling must still draw the
      // blank row in its own colours to match the virtual screen.
      for (int c = 0; c < cols_; ++c) at(c, bottom_) = Cell();
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }
  // Splits at semicolons and counts an empty field as 0: "12;40" gives {12, 40}, ";5" gives {0, 5}
  // and "" gives {0}. The result is never empty, so n[0] can always be read. Other characters are
  // skipped, which turns "?25" into 25.
  static std::vector<int> numbers(const std::string& p) {
    std::vector<int> out;
    int v = 0;
    bool any = false;
    for (char ch : p) {
      if (ch >= '0' && ch <= '9') {
        v = v * 10 + (ch - '0');
        any = true;
      } else if (ch == ';') {
        out.push_back(any ? v : 0);
        v = 0;
        any = false;
      }
    }
    out.push_back(any ? v : 0);
    return out;
  }
  void csi(const std::string& params, char final) {
    std::vector<int> n = numbers(params);
    if (final == 'H') {
      // Row and column arrive 1-based, and absent or zero values count as 1. "12;40" sets row_ 11
      // and col_ 39; positions past the edge are clamped to it.
      row_ = std::min(std::max(n[0], 1), rows_) - 1;
      col_ = std::min(std::max(n.size() > 1 ? n[1] : 1, 1), cols_) - 1;
    } else if (final == 'J') {
      EXPECT_EQ(n[0], 2);
      clear();
    } else if (final == 'm') {
      // Both start unset for every sequence, so a foreground and its background must come in the
      // same one. "0;93;44" resets, then gives 6 | 8 = 14 and 1, stored as 0x1E. Bright
      // backgrounds (100 to 107) fail as unexpected, since the blink bit is not shown.
      int fg = -1, bg = -1;
      for (int v : n) {
        if (v == 0) {
          attr_ = -1;
        } else if (v >= 30 && v <= 37) {
          fg = fromAnsi(v - 30);
        } else if (v >= 90 && v <= 97) {
          fg = fromAnsi(v - 90) | 8;
        } else if (v >= 40 && v <= 47) {
          bg = fromAnsi(v - 40);
        } else {
          ADD_FAILURE() << "unexpected SGR " << v;
        }
      }
      if (fg >= 0 || bg >= 0) {
        EXPECT_TRUE(fg >= 0 && bg >= 0) << "colours come in pairs";
        attr_ = fg | bg << 4;
      }
    } else if (final == 'r') {
      // "2;10" makes the region rows 1 to 9, and no parameters restore the whole terminal. Either
      // way the cursor goes home, so the console must position it again afterwards.
      top_ = params.empty() ? 0 : n[0] - 1;
      bottom_ = params.empty() ? rows_ - 1 : n[1] - 1;
      row_ = col_ = 0;
    } else if (final == 'h' || final == 'l') {
      EXPECT_EQ(params, "?25");
      cursorVisible = final == 'h';
    } else if (final == 'q') {
      cursorStyle = n[0];
    } else {
      ADD_FAILURE() << "unexpected CSI " << params << final;
    }
  }
  // ANSI numbers colours with red in bit 0 and blue in bit 2, and PC attributes have them the
  // other way round. The table swaps the two bits: 1 becomes 4, 3 becomes 6, and 2, 5 and 7 stay.
  static int fromAnsi(int a) {
    static const int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return pc[a];
  }

  int cols_, rows_;
  // Row by row: the cell at (col, row) has index row * cols_ + col.
  std::vector<Cell> cells_;
  int bottom_;  // scrolling region, rows top_ .. bottom_
  int top_ = 0;
  int col_ = 0, row_ = 0;
  // Colours given to the next characters drawn, as foreground | background << 4, or -1 for the
  // defaults.
  int attr_ = -1;
};

// The terminal must show the part of the screen from (left, top) on that
// fits it, the cursor inside that part, and nothing beyond the screen's cells.
void expectTerminalShows(const MiniTerminal& term, const VirtualScreen& s, int termCols, int termRows,
                         int left = 0, int top = 0) {
  // The compared area is the smaller of screen and terminal. An 80 by 25 screen on a 60 by 20
  // terminal compares 60 by 20 cells, starting at (left, top) on the screen and at (0, 0) on the
  // terminal.
  int rows = std::min(s.height(), termRows), cols = std::min(s.width(), termCols);
  ASSERT_GE(s.cursorRow(), top);
  ASSERT_LT(s.cursorRow(), top + rows) << "the cursor is out of view";
  ASSERT_GE(s.cursorCol(), left);
  ASSERT_LT(s.cursorCol(), left + cols) << "the cursor is out of view";
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const Cell& want = s.cell(col + left, row + top);
      const MiniTerminal::Cell& got = term.cell(col, row);
      // A zero byte in the virtual screen must appear as a blank.
      ASSERT_EQ(got.ch, want.ch == 0 ? ' ' : want.ch) << "at " << col << "," << row;
      ASSERT_EQ(got.attr, want.attr & 0x7F) << "at " << col << "," << row;  // blink is not shown
    }
  EXPECT_EQ(term.col(), s.cursorCol() - left);
  EXPECT_EQ(term.row(), s.cursorRow() - top);
}

// A console and the terminal it draws on. The sink is declared before the console, which takes its
// address on construction, and so it also outlives the console.
struct TerminalFixture {
  CaptureSink sink;
  HostConsole con{&sink, HostConsole::Mode::Terminal};
  MiniTerminal term;
  size_t seen = 0;

  TerminalFixture(int cols = 100, int rows = 40) : term(cols, rows) {
    // With an interval of 0 the tests render through flush(), so what is sent does not depend on
    // how fast the machine runs.
    con.setRenderInterval(0);
    if (cols < 132 || rows < 60) con.setTerminalSize(cols, rows);
  }
  // Feeds what the console sent since the last call; returns it.
  std::string pump() {
    // Flush first, or the latest changes would be absent from the bytes taken. Advancing the mark
    // then feeds every byte just once; a repeated line feed would scroll the terminal again.
    con.flush();
    std::string fresh = sink.bytes.substr(seen);
    seen = sink.bytes.size();
    term.feed(fresh);
    return fresh;
  }
  void expectShowsScreen(int termCols, int termRows) {
    expectTerminalShows(term, con.screen(), termCols, termRows, con.viewCol(), con.viewRow());
  }
};

TEST(HostConsoleTest, TerminalDrawsTheScreenAndOnlyChangesAfterwards) {
  TerminalFixture f;
  f.pump();
  f.expectShowsScreen(100, 40);
  // Beyond the screen the terminal stays in its own colours.
  EXPECT_EQ(f.term.cell(85, 3).attr, -1);
  // Column 85 and row 30 lie outside the 80 by 25 screen, but inside the 100 by 40 terminal.
  EXPECT_EQ(f.term.cell(5, 30).attr, -1);

  f.con.setAttribute(0x1E);
  f.con.write("Hello", 5);
  f.con.setAttribute(0xC9);  // blink bit, light blue on red
  f.con.write(" PC\n\r", 5);
  std::string sent = f.pump();
  f.expectShowsScreen(100, 40);
  // Eight cells changed, "Hello PC". A full repaint would take at least one byte for each of the
  // 2000 cells.
  EXPECT_LT(sent.size(), 100u) << "only the changed cells are drawn";
  EXPECT_EQ(f.term.cell(0, 0).attr, 0x1E);
  EXPECT_EQ(f.term.cell(6, 0).attr, 0x49);  // blink is not shown

  EXPECT_EQ(f.pump(), "") << "nothing changed, nothing sent";

  // No cell changes here, yet the new cursor position has to be sent.
  f.con.gotoXY(40, 12);
  f.pump();
  f.expectShowsScreen(100, 40);
}

TEST(HostConsoleTest, TerminalFollowsScrollsAndLongOutput) {
  TerminalFixture f;
  f.pump();
  // Sixty lines overflow the 25 rows many times. The varying colours and lengths show a row that
  // was scrolled to the wrong place or left with an old tail. Rendering at every ninth line makes
  // the console combine several scrolls into one update.
  for (int i = 0; i < 60; ++i) {
    std::string line = "row " + std::to_string(i) + (i % 7 == 0 ? " with more text on it" : "");
    f.con.setAttribute(i % 16 | (i % 8) << 4);
    f.con.write(line.data(), line.size());
    f.con.write("\n\r", 2);
    if (i % 9 == 0) f.pump();  // several scrolls between renders too
  }
  f.pump();
  f.expectShowsScreen(100, 40);

  // Blank rows scrolling in are drawn in the screen's colours, not left as
  // the terminal filled them.
  f.con.setAttribute(0x17);
  for (int i = 0; i < 3; ++i) {
    f.con.write("\n", 1);
    f.pump();
    f.expectShowsScreen(100, 40);
  }

  // Standard output and rectangles show as well.
  f.con.writeStdout("a\nb\nc\n", 6);
  // Two rows of three cells, with a character byte and an attribute byte per cell. The rectangle's
  // corners are inclusive and 1-based: columns 78 to 80, rows 1 to 2.
  u8 cells[2 * 3 * 2];
  for (int i = 0; i < 12; i += 2) {
    cells[i] = (u8)('0' + i);
    cells[i + 1] = 0x70;
  }
  ASSERT_TRUE(f.con.writeRect(78, 1, 80, 2, cells));
  f.pump();
  f.expectShowsScreen(100, 40);
}

// Where the terminal is smaller than the screen, the console shows a window that must follow the
// cursor. The steps push the cursor past each edge in turn, and expectShowsScreen() takes the
// window's corner from the console. The 100 by 40 case has room for everything.
TEST(HostConsoleTest, ASmallTerminalShowsThePartWithTheCursor) {
  struct Size {
    int cols, rows;
  };
  for (Size size : {Size{80, 24}, Size{60, 20}, Size{40, 10}, Size{100, 40}}) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    TerminalFixture f(size.cols, size.rows);
    f.pump();
    auto step = [&](const char* what) {
      SCOPED_TRACE(what);
      f.pump();
      f.expectShowsScreen(size.cols, size.rows);
    };
    for (int i = 0; i < 30; ++i) {
      std::string line = "line " + std::to_string(i) + "\n\r";
      f.con.write(line.data(), line.size());
    }
    f.con.write(">", 1);
    step("output scrolled: the prompt on the 25th row is in view");
    // With the prompt this leaves the cursor in column 72, past the edge of the 60 and 40 column
    // terminals.
    f.con.write(std::string(70, 'y').data(), 70);
    step("typing beyond the terminal's width");
    f.con.write("\n\rnext", 6);
    step("back to the left edge");
    f.con.gotoXY(1, 1);
    f.con.write("top", 3);
    step("up to the first row");
    f.con.gotoXY(80, 25);
    step("the far corner");
    f.con.gotoXY(1, 1);
    step("home again");
    // The window starts at the top after "home again", so this is its last row and the next line
    // feed must move it down by one.
    f.con.gotoXY(1, std::min(size.rows, 25));
    step("the terminal's last row");
    f.con.write("\n\r", 2);
    std::string sent = f.pump();
    f.expectShowsScreen(size.cols, size.rows);
    if (size.rows < 25) {
      // For 80 by 24 the limit is 220 bytes, while repainting the window would need at least 1920.
      // The scroll must therefore reuse what the terminal already shows.
      EXPECT_LT(sent.size(), 60u + (size_t)size.cols * 2) << "a view one row lower scrolls the terminal";
    }
  }
}

// The cursor query of the fixture's terminal, for the hand-over after a child.
MiniTerminal* gChildTerminal = nullptr;
// Reports the position 1-based, as a real terminal does. gChildTerminal must point to a live
// terminal while a console uses this query.
bool askChildTerminal(int, int* row, int* col) {
  *row = gChildTerminal->row() + 1;
  *col = gChildTerminal->col() + 1;
  return true;
}

// The child writes to the terminal behind the console's back, so the console's record of what is
// displayed no longer holds. Printing afterwards must keep the child's text, whereas the first
// drawing operation must repaint everything, even cells whose virtual content did not change.
TEST(HostConsoleTest, AfterAChildProgramDrawingRepaintsEveryCell) {
  struct Case {
    const char* name;
    void (*draw)(HostConsole& con);
  };
  const Case cases[] = {
      {"cls", [](HostConsole& con) { con.clearWindow(); }},
      {"cls, goto and print",
       [](HostConsole& con) {
         con.clearWindow();
         con.gotoXY(30, 5);
         con.write("centered", 8);
       }},
      {"goto only", [](HostConsole& con) { con.gotoXY(10, 3); }},
      {"a block put back",
       [](HostConsole& con) {
         const u8 cells[4] = {'A', 0x1E, 'B', 0x1E};
         con.writeRect(1, 1, 2, 1, cells);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalFixture f(100, 30);
    gChildTerminal = &f.term;
    f.con.setCursorQuery(askChildTerminal);
    f.con.write("shell output\n\r", 15);
    f.pump();
    f.con.suspendForChild();
    f.pump();
    // These 41 lines scroll the 30-row terminal and leave "1040" on row 28 with the cursor on row
    // 29. After the console resumes and prints a line feed and the prompt, the prompt is expected
    // on row 24, the last of the screen's 25 rows, and "1040" on row 22, with an empty row
    // between.
    for (int n = 1000; n <= 1040; ++n) f.term.feed(std::to_string(n) + "\r\n");
    f.con.resumeAfterChild();
    f.con.writeStdout("\n>", 2);
    f.pump();
    // The prompt comes below what the child printed, which stays in view.
    EXPECT_EQ(f.term.cell(0, 24).ch, '>');
    std::string last;
    for (int col = 0; col < 4; ++col) last += (char)f.term.cell(col, 22).ch;
    EXPECT_EQ(last, "1040");

    c.draw(f.con);
    f.pump();
    f.expectShowsScreen(100, 30);
    // The area right of column 80 and below row 25 belongs to no virtual cell, so the child's
    // leftovers there go away only if the console clears them.
    for (int row = 0; row < 30; ++row)
      for (int col = 0; col < 100; ++col)
        if (row >= 25 || col >= 80) {
          ASSERT_EQ(f.term.cell(col, row).ch, ' ') << "at " << col << "," << row;
        }
  }
  // The fixture it pointed to ended with the last pass of the loop.
  gChildTerminal = nullptr;
}

TEST(HostConsoleTest, TerminalModeChangeRedrawsAndCursorShapeShows) {
  TerminalFixture f(100, 60);
  f.con.write("eighty columns", 14);
  f.pump();
  f.con.selectMode(1);
  f.con.write("forty", 5);
  f.pump();
  f.expectShowsScreen(100, 60);
  // The mode change emptied the screen and sent the cursor home, so the new text starts in the
  // corner.
  EXPECT_EQ(f.term.cell(0, 0).ch, 'f');
  EXPECT_EQ(f.term.cell(50, 0).attr, -1) << "the terminal was cleared";

  f.con.selectMode(64);
  // Enough lines to go well past 25 rows; the comparison takes the new height from the virtual
  // screen.
  for (int i = 0; i < 55; ++i) f.con.write("tall\n\r", 6);
  f.pump();
  f.expectShowsScreen(100, 60);

  // Shape 0 hides the cursor; 1 and 2 show it and must reach the terminal as styles 2 and 4.
  f.con.setCursorShape(0);
  f.pump();
  EXPECT_FALSE(f.term.cursorVisible);
  f.con.setCursorShape(1);
  f.pump();
  EXPECT_TRUE(f.term.cursorVisible);
  EXPECT_EQ(f.term.cursorStyle, 2);
  f.con.setCursorShape(2);
  f.pump();
  EXPECT_EQ(f.term.cursorStyle, 4);
}

TEST(HostConsoleTest, TerminalStandardOutputAndBell) {
  TerminalFixture f;
  f.con.writeStdout("one\ntwo\n", 8);
  f.con.write("\a", 1);
  f.pump();
  f.expectShowsScreen(100, 40);
  // "two" starts at the left edge although only a line feed came before it. A bare line feed sent
  // to the terminal would have left it in column 3.
  EXPECT_EQ(f.term.cell(0, 1).ch, 't');
  EXPECT_EQ(f.con.whereX(), 1);
  EXPECT_EQ(f.term.bells, 1);
  EXPECT_TRUE(f.con.isTerminal());
}

TEST(HostConsoleTest, TerminalRestoreAndChildHandOver) {
  TerminalFixture f;
  f.con.setCursorShape(0);
  f.con.write("before", 6);
  f.pump();
  f.con.suspendForChild();
  std::string handover = f.pump();
  EXPECT_TRUE(f.term.cursorVisible);
  EXPECT_EQ(f.term.col(), 6) << "the child starts at the shell's cursor";
  EXPECT_NE(handover.find("\033[0m"), std::string::npos);
  f.con.resumeAfterChild();  // no real terminal: the whole picture is drawn again
  f.pump();
  f.expectShowsScreen(100, 40);
  EXPECT_FALSE(f.term.cursorVisible);

  f.con.restore();
  f.pump();
  EXPECT_TRUE(f.term.cursorVisible);
  EXPECT_EQ(f.term.row(), 1) << "on the line after the shell's output";
  EXPECT_EQ(f.term.col(), 0);
}

// At the end the terminal's cursor is where a program leaves it: on the
// line after the last row that shows anything, at the left edge.
TEST(HostConsoleTest, AtTheEndTheCursorIsOnTheLineAfterTheLastRowUsed) {
  struct Case {
    const char* what;
    int cols, rows;  // the terminal
    void (*use)(HostConsole& con);
    int row;            // where the terminal's cursor ends
    const char* above;  // what the row above it then shows (null: the cursor is on row 0)
    const char* top;    // what the terminal's first row then shows (null: not checked)
  };
  // Lines "line 1" to "line 30", the last one ended or not.
  static const auto lines = [](HostConsole& con, bool lastEnds) {
    for (int i = 1; i <= 30; ++i) {
      std::string line = "line " + std::to_string(i) + (i < 30 || lastEnds ? "\n\r" : "");
      con.write(line.data(), line.size());
    }
  };
  const Case cases[] = {
      {"the cursor after text", 100, 40, [](HostConsole& con) { con.write("a\n\r>EXIT", 8); }, 2, ">EXIT", "a"},
      {"the cursor at the start of an empty line", 100, 40,
       [](HostConsole& con) { con.write(">EXIT\n\r", 7); }, 1, ">EXIT", nullptr},
      {"nothing at all", 100, 40, [](HostConsole&) {}, 0, nullptr, ""},
      {"text below the cursor", 100, 40,
       [](HostConsole& con) {
         con.gotoXY(1, 20);
         con.write("status", 6);
         con.gotoXY(1, 3);
       },
       20, "status", nullptr},
      {"blanks in a colour", 100, 40,
       [](HostConsole& con) {
         con.gotoXY(1, 7);
         con.setAttribute(0x1F);
         con.write("  ", 2);
         con.setAttribute(7);
         con.gotoXY(1, 2);
       },
       7, "", nullptr},
      {"bright blanks on the normal paper", 100, 40,
       [](HostConsole& con) {
         con.gotoXY(1, 7);
         con.setAttribute(0x0F);
         con.write("  ", 2);
         con.gotoXY(1, 2);
       },
       1, "", nullptr},
      {"scrolled, the cursor on the empty last row", 80, 25, [](HostConsole& con) { lines(con, true); }, 24,
       "line 30", "line 7"},
      {"scrolled, text on the last row: the terminal scrolls", 80, 25,
       [](HostConsole& con) { lines(con, false); }, 24, "line 30", "line 7"},
      {"scrolled, a taller terminal", 80, 30, [](HostConsole& con) { lines(con, false); }, 25, "line 30",
       "line 6"},
      {"the whole screen blue, a taller terminal", 80, 30,
       [](HostConsole& con) {
         con.setAttribute(0x17);
         con.clearWindow();
       },
       25, "", nullptr},
      {"a smaller terminal, the top part shown", 60, 20,
       [](HostConsole& con) {
         con.gotoXY(1, 25);
         con.write("not shown", 9);
         con.gotoXY(1, 1);
         con.write("shown\n\r>", 8);
       },
       2, ">", "shown"},
      {"a smaller terminal, scrolled: the terminal scrolls", 60, 20,
       [](HostConsole& con) { lines(con, false); }, 19, "line 30", "line 12"},
      {"a smaller terminal, text right of the part shown", 60, 20,
       [](HostConsole& con) {
         con.gotoXY(70, 4);
         con.write("far", 3);
         con.gotoXY(1, 2);
       },
       1, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalFixture f(c.cols, c.rows);
    f.pump();
    c.use(f.con);
    f.pump();
    f.con.restore();
    f.pump();
    auto text = [&](int row) {
      std::string t;
      for (int col = 0; col < 10; ++col) t += (char)f.term.cell(col, row).ch;
      return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(f.term.row(), c.row);
    EXPECT_EQ(f.term.col(), 0);
    if (c.above) {
      EXPECT_EQ(text(c.row - 1), c.above);
    }
    if (c.top) {
      EXPECT_EQ(text(0), c.top);
    }
  }
}

TEST(HostConsoleTest, LongOutputRendersWithoutFlush) {
  CaptureSink sink;
  HostConsole con(&sink, HostConsole::Mode::Terminal);
  con.setRenderInterval(5);
  // Terminal mode may already have sent bytes on construction, so growth is measured from here.
  // Neither loop calls flush(): with a 5 ms interval, 50 ms of writing must send something by
  // itself.
  size_t start = sink.bytes.size();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < until) con.write("busy ", 5);
  EXPECT_GT(sink.bytes.size(), start);

  CaptureSink pipe;
  HostConsole stream(&pipe, HostConsole::Mode::Stream);
  stream.setRenderInterval(5);
  until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < until) stream.write("busy ", 5);
  EXPECT_FALSE(pipe.bytes.empty());
}

TEST(HostConsoleTest, Utf8ShowsThePcCharacterSet) {
  TerminalFixture f;
  // Gets the first picture out of the way, so that the bytes after f.seen belong to the text
  // below.
  f.pump();
  f.con.setUtf8(true);
  // Byte 1 has a glyph in the PC character set, and written to the console it must be drawn as a
  // smiley and not passed on as a control code.
  const char box[] = "\xC9\xCD\xBB\x01\xE1";
  f.con.write(box, 5);
  // Flushed but not fed to the terminal, which puts every byte in a cell of its own and would
  // spread one UTF-8 character over up to three cells.
  f.con.flush();
  std::string sent = f.sink.bytes.substr(f.seen);
  EXPECT_NE(sent.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x98\xBA\xC3\x9F"), std::string::npos);
}

// ---- The command style (zsc) -------------------------------------------

// Every write to either output, in order, tagged with its output.
class OrderSink : public OutputSink {
 public:
  // Two sinks share one log, so it records the order across both outputs. The bar closes each
  // write: "otext\n|" is a single call on the sink tagged o.
  OrderSink(std::string* log, char tag) : log_(log), tag_(tag) {}
  void write(const char* data, size_t n) override {
    log_->push_back(tag_);
    log_->append(data, n);
    log_->push_back('|');
  }

 private:
  std::string* log_;
  char tag_;
};

// A console made for a terminal in the command style: it prints in place
// until an operation draws.
struct InPlaceFixture {
  CaptureSink sink, errors;
  HostConsole con{&sink, HostConsole::Mode::Stream};
  MiniTerminal term{100, 40};
  size_t seen = 0;

  InPlaceFixture() {
    con.setRenderInterval(0);
    con.setCommandStyle(&errors, true);
  }
  // Returns the new bytes without feeding the terminal. They may hold the alternate-screen switch,
  // which MiniTerminal rejects, so the test cuts that off first.
  std::string pump() {
    con.flush();
    std::string fresh = sink.bytes.substr(seen);
    seen = sink.bytes.size();
    return fresh;
  }
};

TEST(HostConsoleTest, CommandStyleTakesTheAlternateScreenAtTheFirstDrawing) {
  struct Case {
    const char* name;
    void (*draw)(HostConsole&);
  };
  // Each operation must trigger the switch alone. Apart from cls they must also keep the text
  // printed earlier, including selectMode(-1).
  const std::vector<Case> cases = {
      {"cls", [](HostConsole& c) { c.clearWindow(); }},
      {"txgotoxy", [](HostConsole& c) { c.gotoXY(10, 5); }},
      {"txsetattr", [](HostConsole& c) { c.setAttribute(0x1E); }},
      {"txmode", [](HostConsole& c) { c.selectMode(-1); }},
      {"txcursortype", [](HostConsole& c) { c.setCursorShape(0); }},
      {"txputblock",
       [](HostConsole& c) {
         static const u8 cell[2] = {'#', 0x1E};
         c.writeRect(3, 3, 3, 3, cell);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InPlaceFixture f;
    f.con.write("one\n\r", 5);
    f.con.writeStdout("two\n", 4);
    f.con.write("\a", 1);
    EXPECT_EQ(f.pump(), "one\ntwo\n\a") << "printing only: the bytes, in place";
    EXPECT_FALSE(f.con.isTerminal());

    c.draw(f.con);
    f.con.write("drawn", 5);
    std::string taken = f.pump();
    const std::string enter = "\033[?1049h";
    // Anything sent ahead of the switch would be drawn over the user's normal screen.
    ASSERT_EQ(taken.compare(0, enter.size(), enter), 0) << "the alternate screen first";
    f.term.feed(taken.substr(enter.size()));
    // The screen is rebuilt from its cells, not by replaying the earlier output, which would ring
    // the bell twice.
    EXPECT_EQ(f.term.bells, 0) << "the bell rang in place already";
    expectTerminalShows(f.term, f.con.screen(), 100, 40);
    if (std::string(c.name) != "cls") {
      EXPECT_EQ(f.term.cell(0, 1).ch, 't') << "what was printed is on it";
    }
    EXPECT_TRUE(f.con.isTerminal());

    f.con.restore();
    std::string back = f.pump();
    const std::string leave = "\033[?1049l";
    ASSERT_GE(back.size(), leave.size());
    // Bytes after the switch back would land on the normal screen, so showing the cursor and any
    // other reset must come before it.
    EXPECT_EQ(back.substr(back.size() - leave.size()), leave) << "nothing drawn after leaving it";
    EXPECT_NE(back.find("\033[?25h"), std::string::npos) << "the cursor shows again";
    f.con.write("after\n", 6);
    EXPECT_EQ(f.pump(), "after\n") << "in place again";
  }
}

TEST(HostConsoleTest, CommandStyleReportsGoToStandardErrorInOrder) {
  std::string log;
  OrderSink out(&log, 'o'), err(&log, 'e');
  HostConsole con(&out, HostConsole::Mode::Stream);
  con.setRenderInterval(0);
  con.setCommandStyle(&err, false);
  Console& c = con;
  c.write("text\n\r", 6);
  c.writeError("Error running script 'C:\\A.ZSC' : Syntax error.\r\n");
  c.gotoXY(3, 3);  // a pipe: nothing is drawn
  c.writeStdout("more\n");
  c.restore();
  // No flush() is called: the report must push "text" out ahead of itself, and "more" must be out
  // by the time restore() returns. The report's CR LF becomes a plain line feed, and gotoXY leaves
  // no trace.
  EXPECT_EQ(log, "otext\n|eError running script 'C:\\A.ZSC' : Syntax error.\n|omore\n|");

  // The shell's console keeps reports with the output, as they are.
  CaptureSink plain;
  HostConsole shell(&plain, HostConsole::Mode::Stream);
  static_cast<Console&>(shell).writeError("x.\r\n");
  shell.flush();
  EXPECT_EQ(plain.bytes, "x.\r\n");
}

// A report made while the alternate screen shows would vanish with it: it
// waits until the terminal is back.
TEST(HostConsoleTest, CommandStyleHoldsReportsWhileTheScreenIsTaken) {
  InPlaceFixture f;
  Console& c = f.con;
  c.clearWindow();
  c.writeError("Error one.\r\n");
  c.writeError("Error two.\r\n");
  f.pump();
  // The flush in pump() must not release the reports; restore() does, in the order they were made.
  // A later one goes straight out.
  EXPECT_EQ(f.errors.bytes, "");
  f.con.restore();
  EXPECT_EQ(f.errors.bytes, "Error one.\nError two.\n");
  c.writeError("late.\r\n");
  EXPECT_EQ(f.errors.bytes, "Error one.\nError two.\nlate.\n");
}

// ---- Keys --------------------------------------------------------------

TEST(KeyDecoderTest, TerminalSequencesBecomePcKeys) {
  struct Case {
    std::string bytes;
    int code, scan;
    size_t length;
  };
  const std::vector<Case> cases = {
      {"a", 'a', 0, 1},          {"\r", 13, 0, 1},          {"\n", 13, 0, 1},
      {"\x7f", 8, 0, 1},         {"\b", 8, 0, 1},           {"\x03", 3, 0, 1},
      {std::string(1, '\0'), 0, 3, 1}, {"\x1c", 0, 0, 1},  // Ctrl-\ is Ctrl-Break
      {"\x1b[A", 0, 72, 3},      {"\x1b[B", 0, 80, 3},      {"\x1b[C", 0, 77, 3},
      {"\x1b[D", 0, 75, 3},      {"\x1bOA", 0, 72, 3},      {"\x1bOD", 0, 75, 3},
      {"\x1b[H", 0, 71, 3},      {"\x1b[F", 0, 79, 3},      {"\x1bOH", 0, 71, 3},
      {"\x1bOF", 0, 79, 3},      {"\x1b[1~", 0, 71, 4},     {"\x1b[4~", 0, 79, 4},
      {"\x1b[7~", 0, 71, 4},     {"\x1b[8~", 0, 79, 4},     {"\x1b[2~", 0, 82, 4},
      {"\x1b[3~", 0, 83, 4},     {"\x1b[5~", 0, 73, 4},     {"\x1b[6~", 0, 81, 4},
      {"\x1bOP", 0, 59, 3},      {"\x1bOQ", 0, 60, 3},      {"\x1bOR", 0, 61, 3},
      {"\x1bOS", 0, 62, 3},      {"\x1b[11~", 0, 59, 5},    {"\x1b[15~", 0, 63, 5},
      {"\x1b[17~", 0, 64, 5},    {"\x1b[18~", 0, 65, 5},    {"\x1b[19~", 0, 66, 5},
      {"\x1b[20~", 0, 67, 5},    {"\x1b[21~", 0, 68, 5},    {"\x1b[23~", 0, 133, 5},
      {"\x1b[24~", 0, 134, 5},   {"\x1b[[A", 0, 59, 4},     {"\x1b[[E", 0, 63, 4},
      {"\x1b[1;5A", 0, 72, 6},   {"\x1b[3;2~", 0, 83, 6},   {"\x1b[1;2P", 0, 59, 6},
      {"\x1b[Z", 0, 15, 3},      {"\x1bOM", 13, 0, 3},
      // Sequences that name no key are taken whole and give nothing.
      {"\x1b[99~", -1, 0, 5},    {"\x1b[E", -1, 0, 3},      {"\x1bOx", -1, 0, 3},
      {"\x1b[200~", -1, 0, 6},
      // Keys after the first are left for the next call.
      {"ab", 'a', 0, 1},         {"\x1b[Ax", 0, 72, 3},     {"\x1bx", 27, 0, 1},
      {"\x1b\x1b[A", 27, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    DecodedKey k = decodeTerminalKey((const u8*)c.bytes.data(), c.bytes.size(), false, TypedText::Bytes);
    EXPECT_EQ(k.code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(k.scan, c.scan);
    }
    EXPECT_EQ(k.length, c.length);
    EXPECT_EQ(k.isBreak, c.bytes == "\x1c");
  }
}

TEST(KeyDecoderTest, UnfinishedSequencesWaitUnlessNothingMoreComes) {
  const std::vector<std::string> starts = {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;5", "\x1b[["};
  for (const std::string& s : starts) {
    SCOPED_TRACE(testing::PrintToString(s));
    const u8* p = (const u8*)s.data();
    EXPECT_EQ(decodeTerminalKey(p, s.size(), false, TypedText::Bytes).length, 0u);
    DecodedKey k = decodeTerminalKey(p, s.size(), true, TypedText::Bytes);
    EXPECT_EQ(k.code, 27);  // taken as the Esc key; the rest follows as typed
    EXPECT_EQ(k.length, 1u);
  }
  EXPECT_EQ(decodeTerminalKey(nullptr, 0, true, TypedText::Bytes).length, 0u);
  // An endless parameter run is dropped rather than waited for.
  std::string longSeq = "\x1b[" + std::string(40, '1');
  DecodedKey k = decodeTerminalKey((const u8*)longSeq.data(), longSeq.size(), false, TypedText::Bytes);
  EXPECT_EQ(k.code, -1);
  EXPECT_EQ(k.length, longSeq.size());
}

// Typed UTF-8 becomes the PC character whose glyph it is, one key per
// character; what is no UTF-8 is dropped a run at a time, never the byte
// after it.
TEST(KeyDecoderTest, TypedUtf8BecomesThePcCharacterSet) {
  struct Case {
    std::string bytes;
    int code;  // -1: no key
    size_t length;
  };
  const std::vector<Case> cases = {
      {"\xC3\xA9", 130, 2},           // é
      {"\xC3\xBC", 129, 2},           // ü
      {"\xC3\x9F", 225, 2},           // ß
      {"\xC2\xBD", 171, 2},           // ½
      {"\xC2\xA0", 255, 2},           // no-break space
      {"\xE2\x96\x91", 176, 3},       // light shade
      {"\xE2\x95\x94", 201, 3},       // double box corner
      {"\xE2\x8C\x82", -1, 3},        // house: the glyph of 127, no key
      {"\xE2\x98\xBA", -1, 3},        // smiling face: the glyph of 1, no key
      {"\xE2\x99\xAA", -1, 3},        // note: the glyph of 13, never Enter
      {"\xC3\xA9" "a", 130, 2},       // the next key is left alone
      {"\xE2\x82\xAC", -1, 3},        // euro sign: no glyph
      {"\xC3\x80", -1, 2},            // À: no glyph
      {"\xF0\x9F\x98\x80", -1, 4},    // an emoji
      {"\xA9", -1, 1},                // a stray continuation byte
      {"\xC3" "a", -1, 1},            // a lead byte, then a plain key
      {"\xC3\x1b[A", -1, 1},          // ... then an arrow key
      {"\xC3\xC3\xA9", -1, 1},        // ... then a whole character
      {"\xE2\x96x", -1, 2},           // cut short after two bytes
      {"\xC0\x80", -1, 1},            // overlong forms
      {"\xE0\x80\x80", -1, 1},
      {"\xF0\x80\x80\x80", -1, 1},
      {"\xED\xA0\x80", -1, 1},        // a surrogate
      {"\xF4\x90\x80\x80", -1, 1},    // beyond U+10FFFF
      {"\xF5\x80", -1, 1},            // bytes that begin nothing
      {"\xFF", -1, 1},
      {"a", 'a', 1},                   // ASCII and sequences as ever
      {"\x1b[A", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    DecodedKey k = decodeTerminalKey((const u8*)c.bytes.data(), c.bytes.size(), false, TypedText::Utf8);
    EXPECT_EQ(k.code, c.code);
    EXPECT_EQ(k.length, c.length);
  }
  // A character still arriving waits; when nothing more comes it is dropped.
  for (const std::string s : {"\xC3", "\xE2\x96", "\xF0\x9F\x98"}) {
    SCOPED_TRACE(testing::PrintToString(s));
    const u8* p = (const u8*)s.data();
    EXPECT_EQ(decodeTerminalKey(p, s.size(), false, TypedText::Utf8).length, 0u);
    DecodedKey k = decodeTerminalKey(p, s.size(), true, TypedText::Utf8);
    EXPECT_EQ(k.code, -1);
    EXPECT_EQ(k.length, s.size());
  }
  // Bytes as they are: each one is a key.
  DecodedKey k = decodeTerminalKey((const u8*)"\xC3\xA9", 2, false, TypedText::Bytes);
  EXPECT_EQ(k.code, 0xC3);
  EXPECT_EQ(k.length, 1u);
}

// Counts reads, not keys: an extended key takes two, first 0 and then its scan code, so an arrow
// needs n = 2.
std::vector<int> readAll(HostKeyboard& kb, int n) {
  std::vector<int> keys;
  for (int i = 0; i < n; ++i) keys.push_back(kb.readKey());
  return keys;
}

TEST(HostKeyboardTest, PipeInputLineEndsAndEnd) {
  Platform saved = platform();
  setPlatform(Platform());  // no console to flush
  Pipe p;
  // With false the bytes are not decoded as terminal keys: the arrow sequence below comes back as
  // 27, '[', 'A', and 127 stays 127 instead of becoming Backspace.
  HostKeyboard kb(p.fds[0], false);
  EXPECT_FALSE(kb.keyWaiting()) << "an empty pipe has no key and does not block";
  p.send("a\r");
  EXPECT_TRUE(kb.keyWaiting());
  EXPECT_EQ(readAll(kb, 2), (std::vector<int>{'a', 13}));
  p.send("\n");  // the LF of the pair arrives later
  // The CR was already returned as 13, so the keyboard must remember it and swallow this line
  // feed, or one Enter would count twice.
  EXPECT_FALSE(kb.keyWaiting());
  p.send("b\nc\r\r\nd\x1b[A");
  p.send(std::string(1, '\0') + ";\x7f");
  p.end();
  // CR, LF and CR LF each read as one 13, so "\r\r\n" gives two. After twelve values the closed
  // pipe gives -1 on every further read.
  EXPECT_EQ(readAll(kb, 15), (std::vector<int>{'b', 13, 'c', 13, 13, 'd', 27, '[', 'A', 0, ';', 127, -1, -1, -1}));
  EXPECT_FALSE(kb.keyWaiting());
  setPlatform(saved);
}

// A reader that takes `room` bytes and then goes away, as `zarn | head -c N`;
// or, with `error` set, a file that takes them and then fails every write
// with that error number (a full disk).
class LeavingSink : public OutputSink {
 public:
  void write(const char* data, size_t n) override {
    ++writes;
    if (bytes.size() + n > room) {
      if (error)
        failure_ = error;
      else
        gone_ = true;
      return;
    }
    bytes.append(data, n);
  }
  bool gone() override { return gone_; }
  int failure() override { return failure_; }
  std::string bytes;
  int writes = 0;
  size_t room = 0;
  int error = 0;

 private:
  bool gone_ = false;
  int failure_ = 0;
};

int gGoneReports = 0;
void countGone() { ++gGoneReports; }

TEST(HostKeyboardTest, NoKeysOnceTheOutputCannotBeWritten) {
  for (int error : {0, ENOSPC}) {
    for (HostConsole::Mode mode : {HostConsole::Mode::Stream, HostConsole::Mode::Terminal}) {
      SCOPED_TRACE(mode == HostConsole::Mode::Stream ? "stream" : "terminal");
      SCOPED_TRACE(error ? "a failed write" : "the reader has gone");
      LeavingSink sink;
      sink.room = 100000;
      sink.error = error;
      HostConsole con(&sink, mode);
      con.setRenderInterval(0);
      con.flush();
      sink.room = sink.bytes.size() + 100;  // the picture drawn at start, and a little
      gGoneReports = 0;
      con.setGoneHandler(countGone);
      Platform saved = platform();
      Platform p;
      p.console = &con;
      setPlatform(p);
      Pipe in;
      HostKeyboard kb(in.fds[0], false);
      in.send("ab");

      con.write("one\n\r", 5);
      con.flush();
      EXPECT_FALSE(con.outputGone());
      EXPECT_TRUE(kb.keyWaiting());
      con.write(std::string(300, 'x').data(), 300);
      con.flush();
      EXPECT_TRUE(con.outputGone());
      EXPECT_EQ(con.outputError(), error);
      EXPECT_EQ(gGoneReports, 1);
      int writes = sink.writes;
      con.write("more", 4);
      con.writeStdout("more", 4);
      con.flush();
      EXPECT_EQ(sink.writes, writes) << "nothing more is written";
      EXPECT_EQ(gGoneReports, 3) << "each dropped write reports it";
      EXPECT_FALSE(kb.keyWaiting());
      EXPECT_EQ(kb.readKey(), -1) << "keys typed are not read any more";
      setPlatform(saved);
    }
  }
}

TEST(HostKeyboardTest, TerminalDecodingAndTheLoneEscape) {
  Platform saved = platform();
  setPlatform(Platform());
  Pipe p;
  HostKeyboard kb(p.fds[0], true);  // not a real terminal: the modes are left alone
  p.send("\x1b[Ax\x1b[99~\x1bOP\r");
  EXPECT_TRUE(kb.keyWaiting());
  // Four keys in six reads: the two extended ones take two each, and the unknown sequence between
  // them leaves nothing.
  EXPECT_EQ(readAll(kb, 6), (std::vector<int>{0, 72, 'x', 0, 59, 13}));

  p.send("\x1b");
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(kb.readKey(), 27);
  auto waited = std::chrono::steady_clock::now() - t0;
  // A lone Esc could be the start of a sequence, so it is returned only after the wait. The 5 ms
  // allow for timer rounding.
  EXPECT_GE(waited, std::chrono::milliseconds(HostKeyboard::kEscapeWaitMs - 5));

  p.send("\x1b[");
  EXPECT_EQ(kb.readKey(), 27);
  // Once the wait is over, Esc stands for itself and the bracket must still be there as the next
  // key.
  EXPECT_EQ(kb.readKey(), '[');
  p.send("\x1b[99~");
  // Looking for a key has to decode the bytes, not just see that some have arrived; otherwise the
  // caller would go on to a read that blocks.
  EXPECT_FALSE(kb.keyWaiting()) << "a sequence that is no key is no key waiting";
  p.end();
  EXPECT_EQ(kb.readKey(), -1);
  setPlatform(saved);
}

// keyWaiting() as getkey with a time-out polls it: it says yes only when
// readKey() has a key at once, also while a sequence is unfinished.
TEST(HostKeyboardTest, TerminalUtf8KeysAndUnfinishedSequencesWhileWaiting) {
  Platform saved = platform();
  setPlatform(Platform());
  Pipe p;
  HostKeyboard kb(p.fds[0], true);
  kb.setTypedText(TypedText::Utf8);
  p.send("\xC3\xA9x\xE2\x82\xAC\xC3y\xE2\x96\x91");
  EXPECT_TRUE(kb.keyWaiting());
  EXPECT_EQ(readAll(kb, 4), (std::vector<int>{130, 'x', 'y', 176})) << "the euro sign and the lone lead give nothing";

  // Polled as a time-out runs: an unfinished character is no key, now or
  // once its wait is over, and the key typed after it comes whole.
  auto poll = [&](int ms) {
    int yes = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (kb.keyWaiting()) ++yes;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return yes;
  };
  p.send("\xC3");
  EXPECT_EQ(poll(3 * HostKeyboard::kEscapeWaitMs), 0);
  p.send("b");
  EXPECT_TRUE(kb.keyWaiting());
  EXPECT_EQ(kb.readKey(), 'b');

  // A lone ESC polled that way becomes the Esc key once its wait is over,
  // and reading it then takes no second wait.
  p.send("\x1b");
  EXPECT_FALSE(kb.keyWaiting()) << "the rest of a sequence may still come";
  EXPECT_GT(poll(3 * HostKeyboard::kEscapeWaitMs), 0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(kb.readKey(), 27);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(HostKeyboard::kEscapeWaitMs));

  // A character cut off by the end of the input is no key either.
  p.send("\xE2\x96");
  p.end();
  EXPECT_FALSE(kb.keyWaiting());
  EXPECT_TRUE(kb.inputEnded());
  EXPECT_EQ(kb.readKey(), -1);
  setPlatform(saved);
}

}  // namespace
}  // namespace zarn

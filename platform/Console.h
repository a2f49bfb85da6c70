// The PC text console: a virtual text screen of character/attribute cells,
// shown in a terminal (terminal mode) or passed on as plain bytes when
// standard output is not a terminal (stream mode).
//
// Two output paths exist, as on DOS:
//  - write(): the console's formatted write (bell, backspace, line feed,
//    carriage return, wrap, scroll) into the virtual screen. In stream mode
//    the bytes go to standard output, except that a carriage return that
//    directly follows a line feed is dropped.
//  - writeStdout(): the C standard output stream. In stream mode the bytes go
//    out unchanged; in terminal mode they are shown through the virtual
//    screen with each line feed written as carriage return + line feed.
// Both paths share one buffer, so their output stays in order.
#pragma once
#include "core/Types.h"

namespace zarn {

// Receives the bytes the console passes to standard output.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(const char* data, size_t n) = 0;
  virtual void flush() {}
  // Whether the output's reader has gone for good (a broken pipe).
  virtual bool gone() { return false; }
  // The host's error number of a write that failed for another reason (a
  // full disk, a descriptor that takes no writes), 0 while none has.
  virtual int failure() { return 0; }
};

struct TextInfo {
  int winLeft = 1, winTop = 1, winRight = 80, winBottom = 25;  // 1-based screen coordinates
  int attribute = 7;
  int normalAttribute = 7;
  int currentMode = 3;
  int screenHeight = 25;
  int screenWidth = 80;
  int curX = 1, curY = 1;  // relative to the window, 1-based
};

class Console {
 public:
  virtual ~Console() = default;

  // Output.
  virtual void write(const char* data, size_t n) = 0;
  virtual void writeStdout(const char* data, size_t n) = 0;
  void writeStdout(const char* text);  // zero-terminated helper
  // Error reports and failure messages of the shell: standard output here,
  // standard error in a console that keeps them out of a script's output.
  virtual void writeError(const char* data, size_t n) { writeStdout(data, n); }
  void writeError(const char* text);
  virtual void flush() = 0;            // bring the terminal or the pipe up to date

  // Screen operations, all on the virtual screen.
  virtual void clearWindow() = 0;                  // blanks in the current attribute, cursor top left
  virtual void gotoXY(int x, int y) = 0;           // window-relative, 1-based; outside: ignored
  virtual int whereX() = 0;
  virtual int whereY() = 0;
  virtual void setAttribute(int attr) = 0;         // low 8 bits
  virtual void selectMode(int mode) = 0;           // -1: the current mode again
  virtual void setCursorShape(int shape) = 0;      // 0 hidden, 1 block, 2 underline
  virtual TextInfo info() = 0;
  // Rectangles in screen coordinates; 2 bytes a cell (character, attribute),
  // rows top to bottom. Both refuse (false, nothing copied) unless
  // 1 <= left <= right <= width and 1 <= top <= bottom <= height.
  virtual bool readRect(int left, int top, int right, int bottom, u8* cells) = 0;
  virtual bool writeRect(int left, int top, int right, int bottom, const u8* cells) = 0;

  // Terminal hand-over around a child program, and at the end.
  virtual bool isTerminal() = 0;
  virtual void suspendForChild() {}   // terminal back to its normal mode
  virtual void resumeAfterChild() {}  // and taken again
  virtual void restore() {}           // put the terminal back as it was (exit, fatal signal)

  // Whether standard output can be written no more: its reader has gone (a
  // broken pipe) or a write failed (outputError says why). From then on the
  // console drops what is written, the keyboard gives no more keys, and the
  // handler set here runs at each write dropped, so that the shell can stop
  // its scripts and end.
  virtual bool outputGone() { return false; }
  // The host's error number of the write that failed, 0 while output works
  // and when its reader went away.
  virtual int outputError() { return 0; }
  void setGoneHandler(void (*handler)()) { goneHandler_ = handler; }

 protected:
  void reportGone() {
    if (goneHandler_) goneHandler_();
  }

 private:
  void (*goneHandler_)() = nullptr;
};

}  // namespace zarn

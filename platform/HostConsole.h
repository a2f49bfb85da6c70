// The console on the host, in one of two modes fixed at start:
//
// Terminal mode (standard output is a terminal): the terminal shows the
// virtual screen in its top-left cells. Each render compares the screen with
// what was drawn last and sends only the differences: cursor moves, SGR
// colours (the PC foreground with its bright bit as colours 30-37/90-97, the
// background's three bits as 40-47; the blink bit is not shown), characters,
// then the cursor's place and shape (DECTCEM to hide or show, DECSCUSR for
// block or underline). Scrolls of a full-width window are replayed as
// terminal scrolls, so what a child program left on the terminal moves with
// the picture. A terminal smaller than the screen shows the part of it that
// holds the cursor. Renders happen at flush() and, during long output, whenever
// the render interval has passed since the last one.
//
// Stream mode: bytes go to the output as written; write() drops a carriage
// return that directly follows a line feed, writeStdout() changes nothing.
//
// In both modes every operation also acts on the virtual screen, and both
// output paths share one buffer, so their bytes stay in order. Once the
// sink's reader has gone or a write to it failed, output is dropped (see
// Console::outputGone).
#pragma once
#include "core/Types.h"
#include "platform/Console.h"
#include "platform/OutputBuffer.h"
#include "platform/StreamLineEnds.h"
#include "platform/Terminal.h"
#include "platform/VirtualScreen.h"

namespace zarn {

class HostConsole : public Console {
 public:
  enum class Mode { Terminal, Stream };

  // Everything goes to `sink` (not owned). With `ownsTerminal` the console
  // is the process's real one: it follows the terminal's size, hands the
  // terminal's input modes over around child programs, asks the terminal
  // where a child left the cursor, and keeps the signal handlers' restore
  // text current. Tests leave it off.
  HostConsole(OutputSink* sink, Mode mode, bool ownsTerminal = false, int normalAttribute = 7);
  ~HostConsole() override;

  void write(const char* data, size_t n) override;
  void writeStdout(const char* data, size_t n) override;
  void writeError(const char* data, size_t n) override;
  void flush() override;

  void clearWindow() override;
  void gotoXY(int x, int y) override;
  int whereX() override;
  int whereY() override;
  void setAttribute(int attr) override;
  void selectMode(int mode) override;
  void setCursorShape(int shape) override;
  TextInfo info() override;
  bool readRect(int left, int top, int right, int bottom, u8* cells) override;
  bool writeRect(int left, int top, int right, int bottom, const u8* cells) override;

  bool isTerminal() override { return mode_ == Mode::Terminal; }
  void suspendForChild() override;
  void resumeAfterChild() override;
  void restore() override;
  bool outputGone() override { return gone_; }
  int outputError() override { return sink_->failure(); }

  // Terminal mode: the terminal's size in cells. A smaller terminal shows
  // the part of the screen that holds the cursor (see viewRow/viewCol).
  // Without a size (the default) the whole screen shows.
  void setTerminalSize(int cols, int rows);
  // The screen row and column (0-based) shown in the terminal's top-left cell.
  int viewRow() const { return viewRow_; }
  int viewCol() const { return viewCol_; }
  // How the console asks where a child program left the terminal's cursor
  // (1-based; false when no answer came). The process's console asks the
  // terminal; without one the whole picture is drawn again after a child.
  using CursorQuery = bool (*)(int timeoutMs, int* row, int* col);
  void setCursorQuery(CursorQuery query) { cursorQuery_ = query; }
  // Milliseconds of output after which a render (or, in stream mode, a
  // flush) happens without waiting for flush(); 0 waits for flush().
  void setRenderInterval(u32 ms) { renderIntervalMs_ = ms; }
  // The command style of ConsoleStyle.h: error reports go to `errors` (not
  // owned), a carriage return before a line feed dropped. With
  // `inPlaceTerminal` the console, made in stream mode, prints on a terminal
  // until an operation that draws takes the screen: the terminal's alternate
  // screen then shows the whole virtual screen (terminal mode) and restore()
  // leaves it again. Reports that come meanwhile wait for restore().
  void setCommandStyle(OutputSink* errors, bool inPlaceTerminal);
  // Characters as UTF-8 renderings of the PC character set (else the bytes
  // themselves, control codes shown as blanks).
  void setUtf8(bool on) { utf8_ = on; }

  const VirtualScreen& screen() const { return screen_; }

  static constexpr u32 kDefaultRenderIntervalMs = 30;

 private:
  // All zero bytes at first, so the table starts as one block fill; the
  // cell means nothing until `known`.
  struct Drawn {
    Cell cell = {0, 0};
    bool known = false;
  };

  void put(const char* data, size_t n);
  void send(const char* data, size_t n);
  void putText(const char* text);
  void putNumber(int n);
  void flushOut();
  void afterOutput();
  void takeScreen() {
    if (printingInPlace_) enterAlternateScreen();
  }
  void enterAlternateScreen();
  void leaveAlternateScreen();

  // Terminal drawing.
  void render();
  void replayScrolls(const VirtualScreen::Changes& changes);
  void scrollTerminal(int top, int bottom, int k);
  void followCursor(bool keepDrawn);
  void moveTo(int col, int row);
  void setSgr(u8 attr);
  void emitChar(u8 ch);
  void showCursor();
  void forgetDrawn(int top, int bottom);
  void forgetTerminalState();
  int visibleCols() const;
  int visibleRows() const;
  void updateRestoreText();
  void querySize();
  bool adoptChildCursor();
  // The terminal row after the last one that shows anything of the screen:
  // a character, or paper in a colour other than the normal attribute's;
  // the cursor's row counts when the cursor is right of the left edge.
  // Rows and columns of the screen outside the part shown do not count.
  int rowAfterLastShown() const;
  // At the end the terminal's cursor goes where a program leaves it: at
  // the left edge of the line after the last row used, scrolling the
  // terminal when that line is below its last row.
  void leaveBelowLastUsedRow();

  OutputSink* sink_;
  Mode mode_;
  bool ownsTerminal_;
  VirtualScreen screen_;

  OutputBuffer<16384> out_;
  StreamLineEnds lineEnds_;  // stream mode
  bool gone_ = false;        // the sink's reader has gone or a write failed: output is dropped

  u32 renderIntervalMs_ = kDefaultRenderIntervalMs;
  u64 lastRenderMs_ = 0;
  bool utf8_ = false;

  // What the terminal shows, as far as this console knows.
  Drawn drawn_[VirtualScreen::kMaxWidth * VirtualScreen::kMaxHeight];
  bool fullRepaint_ = true;   // clear the terminal and draw everything
  int termCols_ = VirtualScreen::kMaxWidth, termRows_ = VirtualScreen::kMaxHeight;
  int termCol_ = -1, termRow_ = -1;  // terminal cursor, -1 when unknown
  int sgr_ = -1;                     // attribute the terminal draws with, -1 unknown
  int shownShape_ = -1;              // cursor shape shown, -1 unknown
  int restoreRows_ = -1;             // rows the restore text moves below
  InputMode modeBeforeChild_ = InputMode::Idle;  // the input mode a child program interrupted
  int viewRow_ = 0, viewCol_ = 0;    // the screen cell shown top left
  bool childLeftovers_ = false;      // a child's output shows where the screen is blank
  CursorQuery cursorQuery_ = nullptr;

  // Command style.
  OutputSink* errors_ = nullptr;
  bool printingInPlace_ = false;  // stream mode on a terminal, the screen not yet taken
  bool alternateScreen_ = false;  // terminal mode on the alternate screen
  char heldErrors_[4096];         // reports written while the alternate screen shows
  size_t heldErrorsLen_ = 0;
};

}  // namespace zarn

#include "platform/HostConsole.h"
#include "platform/RenderTimer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/Decimal.h"
#include "platform/ConsoleStyle.h"
#include "platform/HostClock.h"
#include "platform/HostServices.h"
#include "platform/PcCharset.h"
#include "platform/Terminal.h"

namespace zarn {

namespace {

// PC colour number (blue = 1, green = 2, red = 4) to ANSI (red = 1, green = 2, blue = 4).
constexpr u8 kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How long a terminal may take to say where its cursor is.
constexpr int kCursorQueryMs = 300;

}  // namespace

HostConsole::HostConsole(OutputSink* sink, Mode mode, bool ownsTerminal, int normalAttribute)
    : sink_(sink), mode_(mode), ownsTerminal_(ownsTerminal), screen_(normalAttribute) {
  lastRenderMs_ = hostMonotonicMs();
  if (ownsTerminal_) cursorQuery_ = terminalQueryCursor;
  if (mode_ == Mode::Terminal) {
    if (ownsTerminal_) querySize();
    render();  // the terminal is cleared at start
    flushOut();
  }
}

HostConsole::~HostConsole() { flushOut(); }

// ---- The output buffer -------------------------------------------------

void HostConsole::send(const char* data, size_t n) {
  if (gone_) return;
  sink_->write(data, n);
  if (!sink_->gone() && sink_->failure() == 0) return;
  gone_ = true;
  reportGone();
}

void HostConsole::put(const char* data, size_t n) {
  out_.put(data, n, [this](const char* p, size_t k) { send(p, k); });
}

void HostConsole::putText(const char* text) { put(text, std::strlen(text)); }

void HostConsole::putNumber(int n) {
  char text[12];
  char* end = text + sizeof text;
  char* start = formatDecimal(n < 0 ? 0 : n, end);
  put(start, (size_t)(end - start));
}

void HostConsole::flushOut() {
  out_.flush([this](const char* p, size_t k) { send(p, k); });
}

// Long output shows (or reaches the pipe) while it is being written; the
// clock is read once per call, not per byte.
void HostConsole::afterOutput() {
  if (renderIntervalMs_ == 0) return;
  u64 now = hostMonotonicMs();
  if (now - lastRenderMs_ < renderIntervalMs_) return;
  if (mode_ == Mode::Terminal) {
    render();
  } else {
    lastRenderMs_ = now;
  }
  flushOut();
}

// ---- Output paths ------------------------------------------------------

void HostConsole::write(const char* data, size_t n) {
  if (gone_) return reportGone();
  if (n == 0) return;
  screen_.write(data, n);
  if (mode_ == Mode::Stream) lineEnds_.formatted(data, n, [this](const char* p, size_t k) { put(p, k); });
  afterOutput();
}

void HostConsole::writeStdout(const char* data, size_t n) {
  if (gone_) return reportGone();
  if (n == 0) return;
  screen_.writeStdout(data, n);
  if (mode_ == Mode::Stream) {
    put(data, n);
    lineEnds_.passed(data, n);
  }
  afterOutput();
}

// In the command style a report goes to standard error after the output
// written before it, each line ending in a bare line feed.
void HostConsole::writeError(const char* data, size_t n) {
  if (!errors_) {
    writeStdout(data, n);
    return;
  }
  if (alternateScreen_) {
    size_t room = sizeof heldErrors_ - heldErrorsLen_;
    size_t take = n < room ? n : room;
    std::memcpy(heldErrors_ + heldErrorsLen_, data, take);
    heldErrorsLen_ += take;
    return;
  }
  flushOut();
  sink_->flush();
  char line[256];
  size_t len = 0;
  for (size_t i = 0; i < n; ++i) {
    if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') continue;
    line[len++] = data[i];
    if (len == sizeof line) {
      errors_->write(line, len);
      len = 0;
    }
  }
  if (len > 0) errors_->write(line, len);
  errors_->flush();
}

void HostConsole::flush() {
  if (mode_ == Mode::Terminal) render();
  flushOut();
  sink_->flush();
}

// ---- Screen operations -------------------------------------------------

void HostConsole::clearWindow() {
  takeScreen();
  screen_.clearWindow();
}

void HostConsole::gotoXY(int x, int y) {
  takeScreen();
  screen_.gotoXY(x, y);
}

int HostConsole::whereX() { return screen_.whereX(); }
int HostConsole::whereY() { return screen_.whereY(); }
void HostConsole::setAttribute(int attr) {
  takeScreen();
  screen_.setAttribute(attr);
}

void HostConsole::selectMode(int mode) {
  takeScreen();
  screen_.selectMode(mode);
}

void HostConsole::setCursorShape(int shape) {
  takeScreen();
  screen_.setCursorShape(shape);
}

TextInfo HostConsole::info() { return screen_.info(); }

bool HostConsole::readRect(int left, int top, int right, int bottom, u8* cells) {
  return screen_.readRect(left, top, right, bottom, cells);
}

bool HostConsole::writeRect(int left, int top, int right, int bottom, const u8* cells) {
  takeScreen();
  return screen_.writeRect(left, top, right, bottom, cells);
}

// ---- Terminal drawing --------------------------------------------------

void HostConsole::setTerminalSize(int cols, int rows) {
  if (cols <= 0 || rows <= 0) {
    cols = VirtualScreen::kMaxWidth;
    rows = VirtualScreen::kMaxHeight;
  }
  if (cols == termCols_ && rows == termRows_) return;
  termCols_ = cols;
  termRows_ = rows;
  fullRepaint_ = true;  // the terminal may have rearranged what it showed
}

int HostConsole::visibleCols() const { return screen_.width() < termCols_ ? screen_.width() : termCols_; }
int HostConsole::visibleRows() const { return screen_.height() < termRows_ ? screen_.height() : termRows_; }

void HostConsole::forgetDrawn(int top, int bottom) {
  for (int row = top; row <= bottom; ++row)
    for (int col = 0; col < VirtualScreen::kMaxWidth; ++col)
      drawn_[row * VirtualScreen::kMaxWidth + col].known = false;
}

void HostConsole::forgetTerminalState() {
  termCol_ = termRow_ = -1;
  sgr_ = -1;
  shownShape_ = -1;
}

void HostConsole::moveTo(int col, int row) {
  if (col == termCol_ && row == termRow_) return;
  put("\033[", 2);
  putNumber(row + 1);
  put(";", 1);
  putNumber(col + 1);
  put("H", 1);
  termCol_ = col;
  termRow_ = row;
}

void HostConsole::setSgr(u8 attr) {
  if (sgr_ == attr) return;
  int fg = ((attr & 8) ? 90 : 30) + kAnsiColour[attr & 7];
  int bg = 40 + kAnsiColour[(attr >> 4) & 7];
  put("\033[", 2);
  putNumber(fg);
  put(";", 1);
  putNumber(bg);
  put("m", 1);
  sgr_ = attr;
}

void HostConsole::emitChar(u8 ch) {
  if (!utf8_) {
    char c = (ch < 32 || ch == 127) ? ' ' : (char)ch;
    put(&c, 1);
    return;
  }
  char enc[4];
  put(enc, pcCharUtf8(ch, enc));
}

// Scrolls terminal rows top..bottom up by k (0 < k <= bottom - top) with
// the terminal's own scrolling region, and the record of what is drawn with
// them; the rows that come in at the bottom are drawn afresh.
void HostConsole::scrollTerminal(int top, int bottom, int k) {
  put("\033[", 2);
  putNumber(top + 1);
  put(";", 1);
  putNumber(bottom + 1);
  put("r", 1);
  termCol_ = termRow_ = -1;
  moveTo(0, bottom);
  for (int i = 0; i < k; ++i) put("\n", 1);
  put("\033[r", 3);  // margins back to the whole terminal; this homes the cursor
  termCol_ = termRow_ = -1;
  const int stride = VirtualScreen::kMaxWidth;
  std::memmove(&drawn_[top * stride], &drawn_[(top + k) * stride],
               sizeof(Drawn) * (size_t)((bottom - top + 1 - k) * stride));
  forgetDrawn(bottom - k + 1, bottom);
}

// Moves the drawn picture the way the window scrolled, so that what is on
// the terminal (also what a child program left there) moves with it.
void HostConsole::replayScrolls(const VirtualScreen::Changes& changes) {
  if (changes.scrolls == 0) return;
  int rows = visibleRows();
  if (changes.scrollsMixed) {
    forgetDrawn(0, rows - 1);
    return;
  }
  // The region in terminal rows; a part above or below the view does not show.
  int top = changes.scrollTop - viewRow_;
  int bottom = changes.scrollBottom - viewRow_;
  if (top < 0) top = 0;
  if (bottom > rows - 1) bottom = rows - 1;
  if (top > bottom) return;
  int k = changes.scrolls;
  if (k > bottom - top) {
    forgetDrawn(top, bottom);
    return;
  }
  scrollTerminal(top, bottom, k);
}

namespace {
// The first row (or column) of a view of `shown` lines onto `size` lines
// that holds `cursor`: moved as little as possible from `start`, except
// that a view moving back shows the first lines when they hold the cursor.
int viewStart(int start, int cursor, int shown, int size) {
  if (cursor < start) start = cursor < shown ? 0 : cursor;
  if (cursor >= start + shown) start = cursor - shown + 1;
  if (start > size - shown) start = size - shown;
  return start < 0 ? 0 : start;
}
}  // namespace

// A terminal smaller than the screen shows the part that holds the cursor.
// With `keepDrawn` the picture on the terminal moves along: a view that went
// down by a few rows scrolls the terminal, any other move draws it anew.
void HostConsole::followCursor(bool keepDrawn) {
  int rows = visibleRows(), cols = visibleCols();
  int row = viewStart(viewRow_, screen_.cursorRow(), rows, screen_.height());
  int col = viewStart(viewCol_, screen_.cursorCol(), cols, screen_.width());
  int down = row - viewRow_;
  bool sideways = col != viewCol_;
  viewRow_ = row;
  viewCol_ = col;
  if (!keepDrawn || (down == 0 && !sideways)) return;
  if (down > 0 && down < rows && !sideways)
    scrollTerminal(0, rows - 1, down);
  else
    forgetDrawn(0, rows - 1);
}

void HostConsole::showCursor() {
  int rows = visibleRows(), cols = visibleCols();
  int col = screen_.cursorCol() - viewCol_, row = screen_.cursorRow() - viewRow_;
  moveTo(col < cols ? col : cols - 1, row < rows ? row : rows - 1);
  int shape = screen_.cursorShape();
  if (shape != VirtualScreen::kHidden && shape != VirtualScreen::kBlock) shape = VirtualScreen::kUnderline;
  if (shape == shownShape_) return;
  if (shape == VirtualScreen::kHidden)
    putText("\033[?25l");
  else if (shape == VirtualScreen::kBlock)
    putText("\033[?25h\033[2 q");
  else
    putText("\033[?25h\033[4 q");
  shownShape_ = shape;
}

void HostConsole::render() {
  lastRenderMs_ = hostMonotonicMs();
  if (ownsTerminal_) {
    if (terminalTakeResized()) querySize();
    if (terminalTakeContinued()) {
      fullRepaint_ = true;
      // A stop left the alternate screen (the restore text); back to it.
      if (alternateScreen_) putText("\033[?1049h");
    }
  }
  u32 bells = screen_.takeBells();
  if (!screen_.hasChanges() && !fullRepaint_ && bells == 0) return;
  VirtualScreen::Changes changes = screen_.takeChanges();
  if (changes.modeChanged) fullRepaint_ = true;
  // What a child program left stays in view while text only flows on at the
  // cursor (the prompt, printing, typing); a clear screen, a cursor placed
  // or cells put anywhere show the screen exactly, every cell repainted.
  if (childLeftovers_ && changes.placed) fullRepaint_ = true;

  if (fullRepaint_) {
    putText("\033[0m\033[2J");
    forgetTerminalState();
    forgetDrawn(0, VirtualScreen::kMaxHeight - 1);
    fullRepaint_ = false;
    childLeftovers_ = false;
    followCursor(false);
  } else {
    replayScrolls(changes);
    followCursor(true);
  }
  if (ownsTerminal_) updateRestoreText();

  const int rows = visibleRows(), cols = visibleCols();
  for (int row = 0; row < rows; ++row) {
    Drawn* line = &drawn_[row * VirtualScreen::kMaxWidth];
    for (int col = 0; col < cols; ++col) {
      const Cell& want = screen_.cell(col + viewCol_, row + viewRow_);
      if (line[col].known && line[col].cell == want) continue;
      moveTo(col, row);
      setSgr(want.attr);
      emitChar(want.ch);
      line[col].cell = want;
      line[col].known = true;
      // At the terminal's last column the cursor waits to wrap: its place
      // is not to be trusted.
      termCol_ = col + 1 < termCols_ ? col + 1 : -1;
    }
  }
  if (bells > 0) put("\a", 1);
  showCursor();
}

// ---- Hand-over ---------------------------------------------------------

void HostConsole::updateRestoreText() {
  if (alternateScreen_) return;  // its restore text is set on entering it
  int rows = visibleRows();
  if (rows == restoreRows_) return;
  restoreRows_ = rows;
  char text[64];
  size_t len = 0;
  auto add = [&](const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(text + len, s, n);
    len += n;
  };
  add("\033[0m\033[?25h\033[0 q\033[");
  if (rows > 0) {
    char num[12];
    char* end = num + sizeof num;
    char* start = formatDecimal(rows, end);
    std::memcpy(text + len, start, (size_t)(end - start));
    len += (size_t)(end - start);
  }
  add(";1H\r\n");
  terminalSetRestoreText(text, len);
}

int HostConsole::rowAfterLastShown() const {
  const int rows = visibleRows(), cols = visibleCols();
  const int after = screen_.cursorRow() - viewRow_ + (screen_.cursorCol() > viewCol_ ? 1 : 0);
  const u8 paper = (u8)(screen_.normalAttribute() & 0x70);
  for (int row = rows - 1; row >= after; --row) {
    for (int col = 0; col < cols; ++col) {
      const Cell& c = screen_.cell(col + viewCol_, row + viewRow_);
      if ((c.ch != ' ' && c.ch != 0) || (c.attr & 0x70) != paper) return row + 1;
    }
  }
  return after;
}

void HostConsole::leaveBelowLastUsedRow() {
  const int row = rowAfterLastShown();
  if (row < termRows_) {
    moveTo(0, row);
  } else {
    moveTo(0, termRows_ - 1);
    put("\r\n", 2);
  }
}

void HostConsole::restore() {
  if (ownsTerminal_) stopRenderTimer();
  if (mode_ == Mode::Terminal) {
    render();
    putText("\033[0m\033[?25h\033[0 q");
    if (alternateScreen_)
      leaveAlternateScreen();
    else
      leaveBelowLastUsedRow();
    forgetTerminalState();
  }
  flushOut();
  sink_->flush();
  if (heldErrorsLen_ > 0) {
    size_t n = heldErrorsLen_;
    heldErrorsLen_ = 0;
    writeError(heldErrors_, n);
  }
  if (ownsTerminal_) terminalSetInputMode(InputMode::Original);
}

void HostConsole::suspendForChild() {
  if (ownsTerminal_) stopRenderTimer();
  flush();
  if (mode_ == Mode::Terminal) {
    // The child starts where the shell's cursor is, in the terminal's own
    // colours and cursor.
    putText("\033[0m\033[?25h\033[0 q");
    forgetTerminalState();
    flushOut();
    sink_->flush();
  }
  if (ownsTerminal_) {
    modeBeforeChild_ = terminalInputMode();
    terminalSetInputMode(InputMode::Original);
  }
}

void HostConsole::resumeAfterChild() {
  if (ownsTerminal_) terminalSetInputMode(modeBeforeChild_);
  if (printingInPlace_ && ownsTerminal_) startRenderTimer();
  if (mode_ != Mode::Terminal) return;
  if (ownsTerminal_) startRenderTimer();
  forgetTerminalState();
  if (ownsTerminal_) querySize();
  if (!adoptChildCursor()) fullRepaint_ = true;
}

// ---- The command style -------------------------------------------------

void HostConsole::setCommandStyle(OutputSink* errors, bool inPlaceTerminal) {
  errors_ = errors;
  printingInPlace_ = inPlaceTerminal && mode_ == Mode::Stream;
}

// What was printed in place stays on the normal screen; the alternate one
// gets the whole virtual screen, which holds that output too.
void HostConsole::enterAlternateScreen() {
  printingInPlace_ = false;
  alternateScreen_ = true;
  mode_ = Mode::Terminal;
  putText("\033[?1049h");
  if (ownsTerminal_) terminalTakeContinued();  // a stop while printing in place needs nothing more
  screen_.takeBells();  // rung in place already
  fullRepaint_ = true;
  forgetTerminalState();
  if (ownsTerminal_) {
    const char text[] = "\033[0m\033[?25h\033[0 q\033[?1049l";
    terminalSetRestoreText(text, sizeof text - 1);
    querySize();
    startRenderTimer();
  }
}

// Back on the normal screen, whose cursor the terminal kept: the console
// prints in place again.
void HostConsole::leaveAlternateScreen() {
  putText("\033[?1049l");
  alternateScreen_ = false;
  printingInPlace_ = true;
  mode_ = Mode::Stream;
  lineEnds_.reset();
  restoreRows_ = -1;
  if (ownsTerminal_) terminalSetRestoreText("", 0);
}

void HostConsole::querySize() {
  winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    setTerminalSize(ws.ws_col, ws.ws_row);
}

// What a child program printed stays on the terminal: the screen is blank,
// the cursor goes where the child left it, and text written at the cursor
// goes on below the child's output (see render for what ends that). The
// terminal is scrolled first when the child left its cursor below the
// screen's rows.
bool HostConsole::adoptChildCursor() {
  int row = 0, col = 0;
  if (!cursorQuery_ || !cursorQuery_(kCursorQueryMs, &row, &col)) return false;

  int rows = visibleRows();
  if (row > rows) {
    moveTo(0, termRows_ - 1);
    for (int i = rows; i < row; ++i) put("\n", 1);
    termCol_ = termRow_ = -1;
    row = rows;
  }
  screen_.blankScreen();
  screen_.placeCursor(col - 1 + viewCol_, row - 1 + viewRow_);
  screen_.takeChanges();
  Cell blank;
  blank.attr = (u8)screen_.normalAttribute();
  for (Drawn& d : drawn_) {
    d.cell = blank;
    d.known = true;
  }
  childLeftovers_ = true;
  return true;
}

// ---- The process's console ---------------------------------------------

namespace {

// Standard output by write(2), whole buffers, resumed after signals and,
// on a descriptor that does not block, once it takes bytes again. SIGPIPE
// is ignored, so a pipe without reader gives EPIPE. The first write that
// fails is the last: nothing after it could follow what went out.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(const char* data, size_t n) override {
    while (n > 0 && !gone_ && failure_ == 0) {
      ssize_t w = ::write(fd_, data, n);
      if (w >= 0) {
        data += w;
        n -= (size_t)w;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd pfd = {fd_, POLLOUT, 0};
        poll(&pfd, 1, -1);
      } else if (errno == EPIPE) {
        gone_ = true;
      } else if (errno != EINTR) {
        failure_ = errno;
      }
    }
  }
  bool gone() override { return gone_; }
  int failure() override { return failure_; }

 private:
  int fd_;
  bool gone_ = false;
  int failure_ = 0;
};

bool localeIsUtf8() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    for (const char* p = v; *p; ++p) {
      if ((p[0] == 'U' || p[0] == 'u') && (p[1] == 'T' || p[1] == 't') && (p[2] == 'F' || p[2] == 'f')) {
        const char* q = p[3] == '-' ? p + 4 : p + 3;
        if (q[0] == '8') return true;
      }
    }
    return false;
  }
  return false;
}

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }
bool commandStyle() { return consoleStyle() == ConsoleStyle::Command; }
// The shell on a terminal: the screen shows from the start.
bool screenShown() { return outputIsTerminal() && !commandStyle(); }

}  // namespace

bool hostScreenInUtf8() { return screenShown() && localeIsUtf8(); }

Console* createHostConsole() {
  static FdSink sink(STDOUT_FILENO);
  terminalSaveModes();
  bool terminal = outputIsTerminal();
  static FdSink errors(STDERR_FILENO);
  bool command = commandStyle();
  bool screen = screenShown();
  HostConsole* c = new (std::nothrow)
      HostConsole(&sink, screen ? HostConsole::Mode::Terminal : HostConsole::Mode::Stream, true);
  if (c) c->setUtf8(localeIsUtf8());
  if (c && command) c->setCommandStyle(&errors, terminal);
  if (c && terminal) startRenderTimer();
  return c;
}

}  // namespace zarn

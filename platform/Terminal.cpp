/*
 * Switches standard input between its original, idle and raw modes and passes news from signal
 * handlers to ordinary code. terminalSaveModes() must come first: it fills the table of modes, and
 * until it has found a terminal the mode changes and the cursor query do nothing. The handlers use
 * flags, a ready-made restore text and a pipe whose read end a waiting poll can watch. Bytes the
 * cursor query reads beyond its answer go into a small buffer, from which the keyboard takes them.
 */
#include "platform/Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/HostClock.h"

namespace zarn {

namespace {

bool gSaved = false;
bool gIsTty = false;
termios gModes[3];  // indexed by InputMode
volatile sig_atomic_t gMode = (int)InputMode::Original;

char gRestoreText[128];
volatile sig_atomic_t gRestoreLength = 0;

volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
int gWake[2] = {-1, -1};  // a pipe: read end, write end

u8 gPushed[256];
size_t gPushedLength = 0;

void setMode(int mode) {
  // A background shell is stopped by SIGTTOU here unless it ignores it;
  // then there is nothing sensible to do but carry on.
  while (tcsetattr(STDIN_FILENO, TCSANOW, &gModes[mode]) != 0 && errno == EINTR) {
  }
}

// Goes on after a short write or an interruption; any other error drops the rest, as a dying
// process has nobody to tell.
void writeAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= (size_t)w;
  }
}

}  // namespace

bool terminalSaveModes() {
  if (gSaved) return gIsTty;
  // Set before the test, so a failed first call is remembered and later calls return false too.
  gSaved = true;
  termios t;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &t) != 0) return false;
  gIsTty = true;
  gModes[(int)InputMode::Original] = t;
  // Non-blocking at both ends: a signal handler's write cannot hang on a full pipe, and the loop
  // in terminalClearWake() ends once the pipe is empty.
  if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;

  termios idle = t;
  idle.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | IEXTEN);
  idle.c_lflag |= ISIG;
  idle.c_cc[VMIN] = 1;
  idle.c_cc[VTIME] = 0;
#ifdef _POSIX_VDISABLE
  idle.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
  gModes[(int)InputMode::Idle] = idle;

  // Built on the idle mode, so echo and line buffering stay off. Without ISIG, Ctrl-C arrives as a
  // byte, and without ICRNL a carriage return stays 13 instead of becoming a line feed.
  termios raw = idle;
  raw.c_lflag &= ~(tcflag_t)ISIG;
  raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  gModes[(int)InputMode::Raw] = raw;
  return true;
}


void terminalSetInputMode(InputMode mode) {
  if (!gIsTty || (int)mode == gMode) return;
  // Recorded before it is applied, so a SIGCONT between the two steps reapplies the new mode, not
  // the old one.
  gMode = (int)mode;
  setMode((int)mode);
}

InputMode terminalInputMode() { return (InputMode)(int)gMode; }

void terminalSetRestoreText(const char* text, size_t n) {
  if (n > sizeof gRestoreText - 1) n = sizeof gRestoreText - 1;
  gRestoreLength = 0;  // a signal meanwhile writes nothing rather than half a text
  std::memcpy(gRestoreText, text, n);
  gRestoreLength = (sig_atomic_t)n;
}

void terminalRestoreNow() {
  // A handler may interrupt code that is about to test errno, so the value is put back at the end.
  int saved = errno;
  if (gRestoreLength > 0) writeAll(gRestoreText, (size_t)gRestoreLength);
  if (gIsTty) setMode((int)InputMode::Original);
  errno = saved;
}

void terminalReapplyMode() {
  int saved = errno;
  if (gIsTty) setMode((int)gMode);
  errno = saved;
}

// Appends behind the bytes still waiting; what exceeds the 256-byte buffer is dropped.
void terminalPushInput(const u8* data, size_t n) {
  size_t room = sizeof gPushed - gPushedLength;
  if (n > room) n = room;
  std::memcpy(gPushed + gPushedLength, data, n);
  gPushedLength += n;
}

size_t terminalTakeInput(u8* out, size_t max) {
  size_t n = gPushedLength < max ? gPushedLength : max;
  std::memcpy(out, gPushed, n);
  std::memmove(gPushed, gPushed + n, gPushedLength - n);
  gPushedLength -= n;
  return n;
}

bool terminalTakeResized() {
  if (!gResized) return false;
  gResized = 0;
  return true;
}

bool terminalTakeContinued() {
  if (!gContinued) return false;
  gContinued = 0;
  return true;
}

namespace {
void wake() {
  if (gWake[1] < 0) return;
  int saved = errno;
  const char byte = 1;
  ssize_t ignored = ::write(gWake[1], &byte, 1);  // a full pipe is awake already
  (void)ignored;
  errno = saved;
}
}  // namespace

void terminalNoteResized() {
  gResized = 1;
  wake();
}

void terminalNoteContinued() {
  gContinued = 1;
  wake();
}

int terminalWakeFd() { return gWake[0]; }

void terminalClearWake() {
  if (gWake[0] < 0) return;
  char drain[64];
  while (::read(gWake[0], drain, sizeof drain) > 0) {
  }
}

namespace {

// Finds ESC [ row ; col R in the bytes; `start` and `stop` bound it.
bool findCursorReport(const u8* buf, size_t len, int* row, int* col, size_t* start, size_t* stop) {
  // For ESC [ 1 2 ; 4 0 R this yields row 12 and column 40. The 10000 bound stops the digits
  // before an int can overflow. A report cut off at the end of the buffer is not found, and the
  // caller tries again once more bytes are in.
  for (size_t i = 0; i + 1 < len; ++i) {
    if (buf[i] != 27 || buf[i + 1] != '[') continue;
    size_t j = i + 2;
    int a = 0, b = 0;
    while (j < len && buf[j] >= '0' && buf[j] <= '9' && a < 10000) a = a * 10 + (buf[j++] - '0');
    if (j >= len || buf[j] != ';') continue;
    ++j;
    while (j < len && buf[j] >= '0' && buf[j] <= '9' && b < 10000) b = b * 10 + (buf[j++] - '0');
    if (j >= len || buf[j] != 'R' || a == 0 || b == 0) continue;
    *row = a;
    *col = b;
    *start = i;
    *stop = j + 1;
    return true;
  }
  return false;
}

}  // namespace

bool terminalQueryCursor(int timeoutMs, int* row, int* col) {
  if (!gIsTty) return false;
  InputMode before = terminalInputMode();
  terminalSetInputMode(InputMode::Raw);
  const char query[] = "\033[6n";
  bool sent = ::write(STDOUT_FILENO, query, sizeof query - 1) == (ssize_t)(sizeof query - 1);

  u8 buf[64];
  size_t len = 0, start = 0, stop = 0;
  bool found = false;
  // A fixed end time: interruptions and stray keys shorten the next wait instead of starting the
  // timeout anew.
  u64 deadline = hostMonotonicMs() + (u64)(timeoutMs > 0 ? timeoutMs : 0);
  while (sent && !found && len < sizeof buf) {
    u64 now = hostMonotonicMs();
    if (now >= deadline) break;
    pollfd pfd;
    pfd.fd = STDIN_FILENO;
    pfd.events = POLLIN;
    pfd.revents = 0;
    int r = poll(&pfd, 1, (int)(deadline - now));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t got = ::read(STDIN_FILENO, buf + len, sizeof buf - len);
    if (got <= 0) break;
    len += (size_t)got;
    found = findCursorReport(buf, len, row, col, &start, &stop);
  }
  if (found) {
    // With "a", ESC [ 5 ; 1 R and "b" in the buffer, start is 1 and stop is 7, so "a" and "b" are
    // kept in the order typed.
    terminalPushInput(buf, start);
    terminalPushInput(buf + stop, len - stop);
  } else {
    terminalPushInput(buf, len);
  }
  terminalSetInputMode(before);
  return found;
}

}  // namespace zarn

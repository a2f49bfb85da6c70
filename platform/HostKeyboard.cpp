#include "platform/HostKeyboard.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/HostServices.h"
#include "platform/KeyDecoder.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace zarn {

namespace {

// What was written must be visible before the keyboard waits.
void flushConsole() {
  if (Console* c = platform().console) c->flush();
}

bool isRegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

HostKeyboard::HostKeyboard(int fd, bool terminal)
    : fd_(fd), terminal_(terminal), readAhead_(!terminal && isRegularFile(fd)) {
  if (terminal_) terminalSetInputMode(InputMode::Idle);
}

HostKeyboard::~HostKeyboard() {
  if (terminal_) terminalSetInputMode(InputMode::Original);
}

void HostKeyboard::drop(size_t n) {
  pos_ += n;
  if (pos_ >= len_) pos_ = len_ = 0;
}

bool HostKeyboard::fill(int timeoutMs) {
  if (pos_ > 0 && len_ == sizeof buf_) {
    std::memmove(buf_, buf_ + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  if (terminal_) {
    size_t got = terminalTakeInput(buf_ + len_, sizeof buf_ - len_);
    len_ += got;
    if (got > 0) return true;
  }
  if (ended_ || len_ == sizeof buf_) return false;
  if ((timeoutMs >= 0 || terminal_) && !waitForInput(timeoutMs)) return false;
  const size_t want = readAhead_ ? sizeof buf_ - len_ : 1;
  for (;;) {
    ssize_t r = ::read(fd_, buf_ + len_, want);
    if (r > 0) {
      len_ += (size_t)r;
      return true;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (timeoutMs >= 0) return false;
      pollfd pfd;
      pfd.fd = fd_;
      pfd.events = POLLIN;
      pfd.revents = 0;
      poll(&pfd, 1, -1);
      continue;
    }
    ended_ = true;  // end of the pipe or file, a hung-up terminal, or an error
    return false;
  }
}

bool HostKeyboard::waitForInput(int timeoutMs) {
  pollfd pfd[2];
  pfd[0].fd = fd_;
  pfd[1].fd = terminal_ ? terminalWakeFd() : -1;  // poll skips a negative descriptor
  for (;;) {
    pfd[0].events = pfd[1].events = POLLIN;
    pfd[0].revents = pfd[1].revents = 0;
    int r = poll(pfd, 2, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (pfd[1].revents != 0) {
      // The terminal was resized (or the shell continued): draw anew now.
      terminalClearWake();
      flushConsole();
      if (pfd[0].revents == 0) continue;
    }
    return true;
  }
}

void HostKeyboard::skipPairedLf() {
  if (lastWasCr_ && avail() > 0) {
    if (buf_[pos_] == '\n') drop(1);
    lastWasCr_ = false;
  }
}

int HostKeyboard::takeStreamKey() {
  for (;;) {
    skipPairedLf();
    if (avail() > 0) {
      u8 c = buf_[pos_];
      drop(1);
      lastWasCr_ = c == '\r';
      return (c == '\r' || c == '\n') ? 13 : c;
    }
    if (ended_) return -1;
    flushConsole();
    fill(-1);
  }
}

bool HostKeyboard::terminalKeyAhead() {
  while (avail() > 0) {
    DecodedKey k = decodeTerminalKey(buf_ + pos_, avail(), false);
    if (k.length == 0 || k.code >= 0) return true;
    drop(k.length);
  }
  return false;
}

int HostKeyboard::takeTerminalKey() {
  terminalSetInputMode(InputMode::Raw);
  int result = -1;
  for (;;) {
    if (avail() > 0) {
      DecodedKey k = decodeTerminalKey(buf_ + pos_, avail(), false);
      if (k.length == 0) {
        // The start of a sequence: wait briefly for the rest, else take the
        // bytes as they are (a lone ESC is the Esc key).
        if (fill(kEscapeWaitMs)) continue;
        k = decodeTerminalKey(buf_ + pos_, avail(), true);
      }
      drop(k.length);
      if (k.code < 0) continue;
      if (k.isBreak) raiseKeyboardBreak();
      if (k.code == 0) pendingScan_ = k.scan;
      result = k.code;
      break;
    }
    if (ended_) break;
    flushConsole();
    fill(-1);
  }
  terminalSetInputMode(InputMode::Idle);
  return result;
}

int HostKeyboard::readKey() {
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  return terminal_ ? takeTerminalKey() : takeStreamKey();
}

bool HostKeyboard::keyWaiting() {
  if (pendingScan_ >= 0) return true;
  if (terminal_) {
    if (terminalKeyAhead()) return true;
    flushConsole();
    terminalSetInputMode(InputMode::Raw);
    // A byte at a time until a whole key is there, or nothing more is:
    // sequences that are no key are dropped as they complete.
    while (fill(0)) {
      if (terminalKeyAhead() && decodeTerminalKey(buf_ + pos_, avail(), false).length > 0) break;
    }
    terminalSetInputMode(InputMode::Idle);
    return terminalKeyAhead();
  }
  skipPairedLf();
  if (avail() > 0) return true;
  if (ended_) return false;
  flushConsole();
  fill(0);
  skipPairedLf();
  if (avail() == 0) fill(0);  // the buffer held only the LF of a pair
  return avail() > 0;
}

bool HostKeyboard::inputEnded() {
  if (pendingScan_ >= 0 || !ended_) return false;
  if (terminal_) return !terminalKeyAhead();
  skipPairedLf();
  return avail() == 0;
}

void HostKeyboard::handOverInput() {
  // A terminal or a pipe holds nothing read ahead: the keyboard took one
  // byte at a time. (A byte that keyWaiting() looked at, or the rest of a
  // line that the escape decoding took, stays the shell's.)
  if (!readAhead_) return;
  // The LF of a CR LF pair belongs to the Enter the shell took.
  if (lastWasCr_ && avail() == 0) fill(0);
  skipPairedLf();
  if (avail() > 0 && lseek(fd_, -(off_t)avail(), SEEK_CUR) < 0) return;
  pos_ = len_ = 0;
  ended_ = false;  // the child moves the offset; read again from there
}

}  // namespace zarn

namespace zarn {

Keyboard* createHostKeyboard() {
  bool terminal = terminalSaveModes();
  return new (std::nothrow) HostKeyboard(STDIN_FILENO, terminal);
}

}  // namespace zarn

#include "platform/HostKeyboard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/ConsoleStyle.h"
#include "platform/HostClock.h"
#include "platform/HostServices.h"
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

bool isPipe(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

#if defined(__linux__)
constexpr bool kCanPeekPipes = true;
// Copies up to `n` bytes from the front of pipe `from` into pipe `to`
// without taking them from `from`; never blocks.
ssize_t copyFromPipe(int from, int to, size_t n) { return tee(from, to, n, SPLICE_F_NONBLOCK); }
bool makePeekPipe(int fds[2]) { return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }
#else
constexpr bool kCanPeekPipes = false;
ssize_t copyFromPipe(int, int, size_t) {
  errno = EINVAL;
  return -1;
}
bool makePeekPipe(int*) { return false; }
#endif

// Nobody sees what a key would answer once the output's reader has gone.
bool outputGone() {
  Console* c = platform().console;
  return c && c->outputGone();
}

}  // namespace

// The shell keeps typed keys unseen from the start. A command (zsc) leaves
// the terminal's modes alone until it reads a key, so that a pager reading
// the same terminal (zsc x.zsc | less) keeps its own.
HostKeyboard::HostKeyboard(int fd, bool terminal)
    : fd_(fd), terminal_(terminal), readAhead_(!terminal && isRegularFile(fd)) {
  if (terminal_ && consoleStyle() == ConsoleStyle::Shell) terminalSetInputMode(InputMode::Idle);
  // The private pipe is closed on exec: a child sees only standard input.
  if (kCanPeekPipes && !terminal_ && isPipe(fd_)) peek_ = makePeekPipe(peekFds_);
}

HostKeyboard::~HostKeyboard() {
  if (terminal_) terminalSetInputMode(InputMode::Original);
  if (peek_) {
    removeTaken();
    close(peekFds_[0]);
    close(peekFds_[1]);
  }
}

void HostKeyboard::drop(size_t n) {
  frontSettled_ = frontWaiting_ = false;
  pos_ += n;
  if (peek_) taken_ += n;
  if (pos_ >= len_) pos_ = len_ = 0;
}

void HostKeyboard::removeTaken() {
  u8 trash[sizeof buf_];
  while (taken_ > 0) {
    ssize_t r = ::read(fd_, trash, taken_ < sizeof trash ? taken_ : sizeof trash);
    if (r > 0) {
      taken_ -= (size_t)r;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    taken_ = 0;  // not there any more: someone else read the pipe
  }
}

bool HostKeyboard::peekPipe(int timeoutMs) {
  removeTaken();
  pos_ = len_ = 0;  // bytes looked at and not taken are still at the front
  int idleLooks = 0;  // input said ready, yet nothing could be copied
  for (;;) {
    ssize_t n = copyFromPipe(fd_, peekFds_[1], sizeof buf_);
    if (n > 0) {
      while (len_ < (size_t)n) {
        ssize_t r = ::read(peekFds_[0], buf_ + len_, (size_t)n - len_);
        if (r > 0) {
          len_ += (size_t)r;
        } else if (!(r < 0 && errno == EINTR)) {
          break;
        }
      }
      return len_ > 0;
    }
    if (n == 0) {
      ended_ = true;  // no writer is left and the pipe is empty
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN && idleLooks < 2) {
      if (!waitForInput(timeoutMs)) return false;
      ++idleLooks;
      continue;
    }
    // This pipe cannot be looked at: a byte at a time from now on.
    close(peekFds_[0]);
    close(peekFds_[1]);
    peek_ = false;
    return fill(timeoutMs);
  }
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
  if (peek_) return peekPipe(timeoutMs);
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

DecodedKey HostKeyboard::frontKey() {
  while (avail() > 0) {
    DecodedKey k = decodeTerminalKey(buf_ + pos_, avail(), frontSettled_, typed_);
    if (k.length == 0 || k.code >= 0) return k;
    drop(k.length);
  }
  return DecodedKey();
}

void HostKeyboard::settleUnfinished(bool grew) {
  const u64 now = hostMonotonicMs();
  if (grew || !frontWaiting_) {
    frontWaiting_ = true;
    frontSinceMs_ = now;
  }
  if (ended_ || now - frontSinceMs_ >= (u64)kEscapeWaitMs) frontSettled_ = true;
}

int HostKeyboard::takeTerminalKey() {
  terminalSetInputMode(InputMode::Raw);
  int result = -1;
  for (;;) {
    DecodedKey k = frontKey();
    if (k.length > 0) {
      drop(k.length);
      if (k.isBreak) raiseKeyboardBreak();
      if (k.code == 0) pendingScan_ = k.scan;
      result = k.code;
      break;
    }
    if (avail() > 0) {
      // The start of a sequence: wait briefly for the rest, else take the
      // bytes as they are (a lone ESC is the Esc key).
      if (!fill(kEscapeWaitMs)) frontSettled_ = true;
      continue;
    }
    if (ended_) break;
    flushConsole();
    fill(-1);
  }
  terminalSetInputMode(InputMode::Idle);
  return result;
}

int HostKeyboard::readKey() {
  if (outputGone()) return -1;
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  return terminal_ ? takeTerminalKey() : takeStreamKey();
}

bool HostKeyboard::keyWaiting() {
  if (outputGone()) return false;
  if (pendingScan_ >= 0) return true;
  if (terminal_) {
    if (frontKey().length > 0) return true;
    flushConsole();
    terminalSetInputMode(InputMode::Raw);
    // A byte at a time until a whole key is there, or nothing more is:
    // sequences that are no key are dropped as they complete.
    bool grew = false;
    while (frontKey().length == 0 && fill(0)) grew = true;
    terminalSetInputMode(InputMode::Idle);
    if (frontKey().length == 0 && avail() > 0) settleUnfinished(grew);
    return frontKey().length > 0;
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
  if (outputGone()) return true;
  if (pendingScan_ >= 0 || !ended_) return false;
  if (terminal_) {
    // No more bytes will come: what is left is taken as it stands.
    while (avail() > 0) {
      frontSettled_ = true;
      if (frontKey().length > 0) return false;
    }
    return true;
  }
  skipPairedLf();
  return avail() == 0;
}

void HostKeyboard::handOverInput() {
  // A terminal, or a pipe read a byte at a time, holds nothing read ahead.
  // (A byte that keyWaiting() looked at, or the rest of a sequence that the
  // escape decoding took, stays the shell's.)
  if (!readAhead_ && !peek_) return;
  // The LF of a CR LF pair belongs to the Enter the shell took.
  if (lastWasCr_ && avail() == 0) fill(0);
  skipPairedLf();
  if (peek_) {
    removeTaken();
    pos_ = len_ = 0;  // the rest is still in the pipe
    return;
  }
  if (avail() > 0 && lseek(fd_, -(off_t)avail(), SEEK_CUR) < 0) return;
  pos_ = len_ = 0;
  ended_ = false;  // the child moves the offset; read again from there
}

}  // namespace zarn

namespace zarn {

Keyboard* createHostKeyboard() {
  bool terminal = terminalSaveModes();
  HostKeyboard* k = new (std::nothrow) HostKeyboard(STDIN_FILENO, terminal);
  // Typed text comes in the character set the screen is shown in.
  if (k && terminal && hostScreenInUtf8()) k->setTypedText(TypedText::Utf8);
  return k;
}

}  // namespace zarn

// Keys from standard input: a terminal in raw mode while a key is read or
// waited for, or a pipe or file read as it comes.
//
// Standard input is shared with child programs, so the keyboard never takes
// more of it than the keys it hands out. A regular file is read a buffer at
// a time, and handOverInput() seeks it back to the first byte not yet taken.
// A pipe is looked at with tee() (where the host has it): a buffer's worth
// is copied without leaving the pipe, and only the bytes taken as keys are
// read from it later, when the buffer is looked at anew and when the input
// is handed over. A terminal, and a pipe that cannot be looked at, is read a
// byte at a time (at keyboard speed that costs nothing).
#pragma once
#include "core/Types.h"
#include "platform/KeyDecoder.h"
#include "platform/Keyboard.h"

namespace zarn {

class HostKeyboard : public Keyboard {
 public:
  // Reads file descriptor `fd`; `terminal` selects escape-sequence decoding
  // and raw mode around each read (standard input only), otherwise the
  // pipe/file rules apply: bytes in order, LF, CR or CR LF as one Enter (13),
  // -1 for ever once the input has ended. On a terminal in raw mode the
  // Ctrl-\ key is the PC's Ctrl-Break: taking it raises the keyboard break
  // and gives the zero key code with scan code 0.
  HostKeyboard(int fd, bool terminal);
  ~HostKeyboard() override;
  // How a terminal sends characters beyond ASCII (bytes as they are unless
  // set): with TypedText::Utf8 each character is one key of the PC
  // character set, or none (see decodeTerminalKey).
  void setTypedText(TypedText text) { typed_ = text; }

  // Never blocks. At the end of a pipe or file no key is waiting.
  bool keyWaiting() override;
  int readKey() override;
  bool inputEnded() override;
  void handOverInput() override;
  bool interactive() override { return terminal_; }

  // How long a lone ESC waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;

 private:
  // Reads what is available into the buffer (one byte from a terminal);
  // with `timeoutMs` < 0 blocks for at least one byte. False when nothing
  // came (time-out, end, error).
  bool fill(int timeoutMs);
  // fill() for a pipe looked at with tee(): the bytes taken so far leave
  // the pipe, then the buffer holds a copy of what is at its front.
  bool peekPipe(int timeoutMs);
  // Reads the bytes taken as keys (taken_) out of the pipe looked at.
  void removeTaken();
  // Waits until the input can be read, at most `timeoutMs` (< 0: for ever);
  // a terminal resize meanwhile redraws the screen at once.
  bool waitForInput(int timeoutMs);
  int takeTerminalKey();
  int takeStreamKey();
  // Terminal input: the key at the front of the buffer, dropping sequences
  // that are no key; length 0 when there is none, or (with bytes left) when
  // a sequence is still arriving.
  DecodedKey frontKey();
  // keyWaiting() never blocks, so a sequence left unfinished at the front
  // is timed across its calls (`grew`: bytes came in this one): once no
  // byte came for kEscapeWaitMs, or none will come, it is taken as it stands.
  void settleUnfinished(bool grew);
  // Pipe input: drops the LF of a CR LF pair once the CR was taken.
  void skipPairedLf();
  size_t avail() const { return len_ - pos_; }
  void drop(size_t n);

  int fd_;
  bool terminal_;
  bool readAhead_;          // a regular file: read ahead, seek back for a child
  bool peek_ = false;       // a pipe looked at with tee() through peekFds_
  int peekFds_[2] = {-1, -1};
  size_t taken_ = 0;        // bytes taken as keys that are still in the pipe looked at
  bool ended_ = false;
  bool lastWasCr_ = false;  // pipe input: an LF right after a CR is part of that Enter
  int pendingScan_ = -1;    // the second half of an extended key
  TypedText typed_ = TypedText::Bytes;
  bool frontSettled_ = false;  // the unfinished sequence at the front is taken as it stands
  bool frontWaiting_ = false;  // ... has been timed by keyWaiting() since frontSinceMs_
  u64 frontSinceMs_ = 0;
  u8 buf_[512];
  size_t pos_ = 0, len_ = 0;  // unread bytes are buf_[pos_ .. len_)
};

}  // namespace zarn

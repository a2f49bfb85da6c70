// Keys from standard input: a terminal in raw mode while a key is read or
// waited for, or a pipe or file read as it comes.
//
// Standard input is shared with child programs, so the keyboard never takes
// more of it than the keys it hands out: a terminal or a pipe is read a byte
// at a time (at keyboard speed that costs nothing), a regular file a buffer
// at a time, and handOverInput() seeks the file back to the first byte not
// yet taken.
#pragma once
#include "core/Types.h"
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

  // Never blocks. At the end of a pipe or file no key is waiting.
  bool keyWaiting() override;
  int readKey() override;
  bool inputEnded() override;
  void handOverInput() override;

  // How long a lone ESC waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;

 private:
  // Reads what is available into the buffer (one byte unless the input is
  // a regular file); with `timeoutMs` < 0 blocks for at least one byte.
  // False when nothing came (time-out, end, error).
  bool fill(int timeoutMs);
  // Waits until the input can be read, at most `timeoutMs` (< 0: for ever);
  // a terminal resize meanwhile redraws the screen at once.
  bool waitForInput(int timeoutMs);
  int takeTerminalKey();
  int takeStreamKey();
  // Terminal input: drops sequences that are no key; true when a key (or a
  // sequence still arriving) is at the front.
  bool terminalKeyAhead();
  // Pipe input: drops the LF of a CR LF pair once the CR was taken.
  void skipPairedLf();
  size_t avail() const { return len_ - pos_; }
  void drop(size_t n);

  int fd_;
  bool terminal_;
  bool readAhead_;          // a regular file: read ahead, seek back for a child
  bool ended_ = false;
  bool lastWasCr_ = false;  // pipe input: an LF right after a CR is part of that Enter
  int pendingScan_ = -1;    // the second half of an extended key
  u8 buf_[512];
  size_t pos_ = 0, len_ = 0;  // unread bytes are buf_[pos_ .. len_)
};

}  // namespace zarn

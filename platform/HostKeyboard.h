// Keys from standard input: a terminal in raw mode while a key is read or
// waited for, or a pipe or file read as it comes.
#pragma once
#include "core/Types.h"
#include "platform/Keyboard.h"

namespace zarn {

class HostKeyboard : public Keyboard {
 public:
  // Reads file descriptor `fd`; `terminal` selects escape-sequence decoding
  // and raw mode around each read (standard input only), otherwise the
  // pipe/file rules apply: bytes in order, LF, CR or CR LF as one Enter (13),
  // -1 for ever once the input has ended.
  HostKeyboard(int fd, bool terminal);
  ~HostKeyboard() override;

  // Never blocks. At the end of a pipe or file no key is waiting.
  bool keyWaiting() override;
  int readKey() override;

  // How long a lone ESC waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;

 private:
  // Reads what is available into the buffer; with `timeoutMs` < 0 blocks for
  // at least one byte. False when nothing came (time-out, end, error).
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
  bool ended_ = false;
  bool lastWasCr_ = false;  // pipe input: an LF right after a CR is part of that Enter
  int pendingScan_ = -1;    // the second half of an extended key
  u8 buf_[512];
  size_t pos_ = 0, len_ = 0;  // unread bytes are buf_[pos_ .. len_)
};

}  // namespace zarn

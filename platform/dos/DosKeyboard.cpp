#include "platform/dos/DosKeyboard.h"

#include <cstring>

#include "core/Memory.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

constexpr u32 kZeroFlag = 0x40;

class DosKeyboard final : public Keyboard, public HeapObject {
 public:
  explicit DosKeyboard(bool redirected) : redirected_(redirected) {}

  bool keyWaiting() override {
    if (redirected_) {
      skipPairedLf();
      return fill();
    }
    if (pendingScan_ >= 0) return true;
    RealRegs r;
    r.eax = 0x1100;  // enhanced keyboard: key waiting?
    callReal(0x16, r);
    return (r.flags & kZeroFlag) == 0;
  }

  int readKey() override {
    console().flush();
    if (redirected_) {
      skipPairedLf();
      if (!fill()) return -1;
      u8 c = (u8)buffer_[position_++];
      lastWasCr_ = c == '\r';
      return (c == '\r' || c == '\n') ? 13 : c;
    }
    if (pendingScan_ >= 0) {
      int scan = pendingScan_;
      pendingScan_ = -1;
      return scan;
    }
    RealRegs r;
    r.eax = 0x1000;  // enhanced keyboard: take a key
    callReal(0x16, r);
    int ch = r.eax & 0xFF, scan = (r.eax >> 8) & 0xFF;
    // Extended keys come as 0 and then their scan code; the grey keys of
    // the enhanced keyboard give E0h, read as 0 too.
    if (ch == 0 || (ch == 0xE0 && scan != 0)) {
      pendingScan_ = scan;
      return 0;
    }
    return ch;
  }

  bool inputEnded() override { return redirected_ && ended_ && position_ >= length_; }
  bool interactive() override { return !redirected_; }

  // A child shares handle 0: the bytes read ahead and not taken go back by
  // a seek from the current position (LSEEK, AX=4201h), so the child reads
  // from the first of them. The LF of a CR LF pair is the shell's.
  void handOverInput() override {
    if (!redirected_) return;
    skipPairedLf();
    u32 back = (u32)(length_ - position_);
    if (back > 0) {
      u32 offset = 0u - back;  // the 32-bit two's complement of a backward move
      RealRegs r = dosCall(0x4201, 0, offset >> 16, offset & 0xFFFF);
      if (r.carry()) return;
    }
    position_ = length_ = 0;
    ended_ = false;
  }

 private:
  // CR LF is one Enter.
  void skipPairedLf() {
    if (lastWasCr_ && fill()) {
      if (buffer_[position_] == '\n') ++position_;
      lastWasCr_ = false;
    }
  }

  bool fill() {
    if (position_ < length_) return true;
    if (ended_) return false;
    size_t want = sizeof buffer_;
    RealRegs r = dosCall(0x3F00, 0, (u32)want, transferOffset());
    if (r.carry() || r.ax() == 0) {
      ended_ = true;
      return false;
    }
    length_ = r.ax();
    position_ = 0;
    std::memcpy(buffer_, transferBuffer(), length_);
    return true;
  }

  bool redirected_;
  bool ended_ = false;
  bool lastWasCr_ = false;
  int pendingScan_ = -1;
  char buffer_[2048];
  size_t position_ = 0, length_ = 0;
};

}  // namespace

Keyboard* createDosKeyboard(bool redirected) { return new DosKeyboard(redirected); }

}  // namespace dos
}  // namespace zarn

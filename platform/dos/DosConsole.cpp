/*
 * Applies console operations to a virtual screen and then delivers the result by one of two
 * routes, fixed at construction. On a real screen nothing is visible until flush or refresh copies
 * the cells to text memory; in stream mode the written bytes also go through an output buffer to
 * handle 1. The virtual screen is kept up to date in both modes, so cursor and window queries work
 * when output is redirected. Because a child program can change the real screen, its picture is
 * read back afterwards.
 */
#include "platform/dos/DosConsole.h"

#include <cstring>

#include "core/Memory.h"
#include "platform/OutputBuffer.h"
#include "platform/StreamLineEnds.h"
#include "platform/VirtualScreen.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

constexpr u32 kTextMemory = 0xB8000;
constexpr u32 kBiosColumns = 0x44A;  // BIOS data: columns of the current mode
constexpr u32 kBiosRows = 0x484;     // rows - 1 (EGA and later)

void videoCall(u32 ax, u32 bx = 0, u32 cx = 0, u32 dx = 0) {
  RealRegs r;
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  callReal(0x10, r);
}

// The BIOS's current mode, as the screen knows modes: 80 x 50 is mode 64.
int biosMode() {
  RealRegs r;
  r.eax = 0x0F00;
  callReal(0x10, r);
  int mode = r.eax & 0x7F;
  // The BIOS stores rows - 1: in mode 3 a stored 49 gives 50 rows and so mode 64, while 24 gives
  // 25 and stays mode 3.
  int rows = *static_cast<volatile u8*>(fromLinear(kBiosRows)) + 1;
  if (mode == 3 && rows > 25) return VirtualScreen::kTallMode;
  return mode;
}

class DosConsole final : public Console, public HeapObject {
 public:
  explicit DosConsole(bool stream) : stream_(stream), screen_(initialAttribute(stream)) {
    if (!stream_) takeScreen();
  }

  void write(const char* data, size_t n) override {
    if (n == 0) return;
    screen_.write(data, n);
    if (stream_) lineEnds_.formatted(data, n, [this](const char* p, size_t k) { put(p, k); });
  }

  void writeStdout(const char* data, size_t n) override {
    if (n == 0) return;
    screen_.writeStdout(data, n);
    if (stream_) {
      put(data, n);
      lineEnds_.passed(data, n);
    }
  }

  void flush() override {
    if (stream_) {
      flushOut();
    } else {
      show();
    }
  }

  void clearWindow() override { screen_.clearWindow(); }
  void gotoXY(int x, int y) override { screen_.gotoXY(x, y); }
  int whereX() override { return screen_.whereX(); }
  int whereY() override { return screen_.whereY(); }
  void setAttribute(int attr) override { screen_.setAttribute(attr); }
  // The virtual screen decides whether the mode changes: an unknown number, -1 or the current mode
  // leaves mode() as it was, so the BIOS is not called and the display is not cleared.
  void selectMode(int mode) override {
    int before = screen_.mode();
    screen_.selectMode(mode);
    if (!stream_ && screen_.mode() != before) setBiosMode(screen_.mode());
  }
  void setCursorShape(int shape) override { screen_.setCursorShape(shape); }
  TextInfo info() override { return screen_.info(); }
  bool readRect(int l, int t, int r, int b, u8* cells) override { return screen_.readRect(l, t, r, b, cells); }
  bool writeRect(int l, int t, int r, int b, const u8* cells) override {
    return screen_.writeRect(l, t, r, b, cells);
  }
  bool isTerminal() override { return !stream_; }
  void suspendForChild() override { flush(); }
  // The child may have written to the screen and moved the cursor.
  void resumeAfterChild() override {
    if (!stream_) takeScreen();
  }
  void restore() override { flush(); }

  void refresh() {
    if (!stream_ && screen_.hasChanges()) show();
  }

 private:
  static int initialAttribute(bool stream) {
    if (stream) return 7;
    // The attribute under the cursor: the colours DOS has been writing in.
    RealRegs r;
    r.eax = 0x0800;
    // The attribute comes back in AH: AX = 1F41h gives 1Fh. Zero is black on black, which would
    // hide text, so 7 replaces it.
    callReal(0x10, r);
    int attr = (r.eax >> 8) & 0xFF;
    return attr == 0 ? 7 : attr;
  }

  // The picture and the cursor as the screen has them now.
  void takeScreen() {
    int mode = biosMode();
    // The mode goes first because it fixes the width and height used below.
    if (mode != screen_.mode()) screen_.selectMode(mode);
    int width = screen_.width(), height = screen_.height();
    int biosWidth = *static_cast<volatile u16*>(fromLinear(kBiosColumns));
    // With another row length the cells would land in the wrong columns, so the picture is then
    // not copied.
    if (biosWidth == width) {
      screen_.writeRect(1, 1, width, height, static_cast<const u8*>(fromLinear(kTextMemory)));
    }
    RealRegs r;
    r.eax = 0x0300;
    callReal(0x10, r);
    screen_.placeCursor(r.edx & 0xFF, (r.edx >> 8) & 0xFF);
    // The display already shows this picture, so the changes recorded while reading it are
    // dropped.
    screen_.takeChanges();
    shownShape_ = -1;
  }

  void setBiosMode(int mode) {
    if (mode == VirtualScreen::kTallMode) {
      // The mode set loads its own font, so the 8 x 8 font has to follow it.
      videoCall(0x0003);
      videoCall(0x1112);  // the 8 x 8 font: 50 rows
    } else {
      videoCall((u32)mode);
    }
    shownShape_ = -1;
  }

  // The virtual screen is the picture: its cells go to the text memory,
  // the cursor to its place and shape.
  void show() {
    // Taking the record clears hasChanges, so refresh stays idle until the next change. Its scroll
    // hint is not needed, as the whole screen is copied.
    screen_.takeChanges();
    u32 bells = screen_.takeBells();
    volatile u8* text = static_cast<volatile u8*>(fromLinear(kTextMemory));
    int width = screen_.width(), height = screen_.height();
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        const Cell& c = screen_.cell(col, row);
        // Two bytes a cell: row 2, column 5 at width 80 is cell 165, so the character goes to byte
        // 330 and the attribute to 331.
        size_t at = (size_t)(row * width + col) * 2;
        text[at] = c.ch;
        text[at + 1] = c.attr;
      }
    }
    // Row in DH, column in DL: row 24, column 79 is 184Fh.
    videoCall(0x0200, 0, 0, (u32)((screen_.cursorRow() << 8) | screen_.cursorCol()));
    if (screen_.cursorShape() != shownShape_) {
      shownShape_ = screen_.cursorShape();
      // CH holds the first scan line and CL the last; bit 5 of CH hides the cursor.
      u32 lines = shownShape_ == VirtualScreen::kHidden  ? 0x2000
                  : shownShape_ == VirtualScreen::kBlock ? 0x000F
                                                         : 0x0607;
      videoCall(0x0100, 0, lines);
    }
    for (; bells > 0; --bells) videoCall(0x0E07);  // the BIOS's teletype output rings it
  }

  void put(const char* p, size_t n) { out_.put(p, n, writeOut); }
  void flushOut() { out_.flush(writeOut); }
  static void writeOut(const char* p, size_t n) {
    while (n > 0) {
      size_t part = n > kTransferSize ? kTransferSize : n;
      // DOS reads from the transfer buffer, so a part must be copied there before the call and
      // cannot exceed its size.
      std::memcpy(transferBuffer(), p, part);
      RealRegs r = dosCall(0x4000, 1, (u32)part, transferOffset());
      if (r.carry() || r.ax() == 0) return;  // a full disk: the rest is lost, as DOS loses it
      p += part;
      n -= part;
    }
  }

  bool stream_;
  VirtualScreen screen_;
  StreamLineEnds lineEnds_;
  // The shape last given to the BIOS; -1 when it is not known, as after a mode set.
  int shownShape_ = -1;
  OutputBuffer<4096> out_;
};

DosConsole* gConsole = nullptr;

}  // namespace

Console* createDosConsole(bool stream) {
  gConsole = new DosConsole(stream);
  return gConsole;
}

void refreshDosConsole() {
  if (gConsole) gConsole->refresh();
}

}  // namespace dos
}  // namespace zarn

// cls print printl getkey getstr and the text-screen built-ins.
//
// While the text-screen switch is off, the tx functions that touch the
// screen return 0 without a report: the script stops silently.
#include "builtins/BuiltinArgs.h"
#include "builtins/Builtins.h"
#include "builtins/TextBlock.h"
#include "core/ByteBuffer.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"
#include "shell/LineEditor.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

constexpr i16 kDefaultLineSize = 81;  // 80 characters and the terminator
constexpr double kTicksPerSecond = 18.2;
// How long getkey rests between looks at the keyboard while a time-out
// runs; far below the 55 ms of one tick.
constexpr u64 kKeyPollMs = 10;

// Argument 0 written as a prompt (console or standard output, by the switch).
bool writePrompt(Interpreter& in) {
  String text;
  if (!argText(in, 0, text)) return false;
  writeByScreenSwitch(text.c_str(), (size_t)text.length());
  return true;
}

// One key as a script sees it: the character code, or the scan code in the
// high byte for an extended key (negative from scan code 128 on); 0 once
// the input has ended, as after a time-out.
i32 readScriptKey() {
  console().flush();
  int key = keyboard().readKey();
  if (key < 0) return 0;
  if (key != 0) return key;
  int scan = keyboard().readKey();
  if (scan < 0) return 0;
  return (i16)(u16)((u32)(scan & 0xFF) << 8);
}

// Whether a key arrived within `seconds`; a negative count looks only once.
// At the end of the input no key will come: false at once.
bool keyWithin(i16 seconds) {
  console().flush();
  const u32 start = clock().ticks();
  for (;;) {
    if (keyboard().keyWaiting()) return true;
    if (keyboard().inputEnded()) return false;
    u32 elapsed = clock().ticks() - start;  // wraps like the tick counter
    if ((double)seconds < (double)elapsed / kTicksPerSecond) return false;
    clock().waitUntil(clock().monotonicMs() + kKeyPollMs);
  }
}

}  // namespace

u16 bi_cls(Interpreter&) {
  console().clearWindow();
  return 1;
}

u16 bi_print(Interpreter& in) {
  String text;
  for (int k = 0, n = argCount(in); k < n; ++k) {
    if (!argText(in, k, text)) return 0;
    writeByScreenSwitch(text.c_str(), (size_t)text.length());
  }
  return 1;
}

u16 bi_printl(Interpreter& in) {
  if (!bi_print(in)) return 0;
  if (textScreenEnabled)
    console().write("\n\r", 2);
  else
    console().writeStdout("\n", 1);
  return 1;
}

// getkey([prompt [, seconds]]): a time-out of 0 waits for ever, as does a
// call without one; after the time-out, or at once at the end of the
// input, 0.
u16 bi_getkey(Interpreter& in) {
  if (hasArg(in, 0) && !writePrompt(in)) return 0;
  if (hasArg(in, 1)) {
    i16 seconds = argInt16(in, 1);
    if (seconds != 0 && !keyWithin(seconds)) {
      resultOf(in).setInt(0);
      return 1;
    }
  }
  resultOf(in).setInt(readScriptKey());
  return 1;
}

// getstr([prompt [, maximum]]): a line of at most `maximum` characters (80
// without one). The buffer size is maximum + 1 in 16-bit arithmetic, so a
// negative maximum (or 32767) reads nothing.
u16 bi_getstr(Interpreter& in) {
  if (hasArg(in, 0) && !writePrompt(in)) return 0;
  i16 size = hasArg(in, 1) ? (i16)(u16)((u16)argInt16(in, 1) + 1u) : kDefaultLineSize;
  ByteBuffer buffer;
  if (size > 0 && !buffer.resize(size)) return fail(in, ERR_OUT_OF_MEMORY);
  const char* line = "";
  if (size > 0) {
    readConsoleLine(reinterpret_cast<char*>(buffer.data()), size);
    line = reinterpret_cast<const char*>(buffer.data());
  }
  if (!resultOf(in).setString(line)) return fail(in, ERR_OUT_OF_MEMORY);
  // The line editor does not echo Enter.
  if (!textScreenEnabled && inputEcho) console().writeStdout("\n", 1);
  return 1;
}

u16 bi_txascii(Interpreter&) { return 1; }

u16 bi_txcursortype(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  console().setCursorShape(argInt16(in, 0));
  return 1;
}

// txgetblock(left, top, right, bottom): 1 with the cells attached, or 0 when
// the rectangle is not on the screen. A reversed side shrinks to one cell.
u16 bi_txgetblock(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  i16 left = argInt16(in, 0), top = argInt16(in, 1);
  i16 right = argInt16(in, 2), bottom = argInt16(in, 3);
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  TextBlock* block = TextBlock::make(left, top, right, bottom);
  if (!block) return fail(in, ERR_OUT_OF_MEMORY);
  // A rectangle whose byte count overflowed the 16-bit size cannot lie on
  // any screen; it is not read into the short buffer.
  block->ok = block->cellBytes() <= block->size &&
              console().readRect(left, top, right, bottom, block->cells);
  resultOf(in).setInt(block->ok);
  if (block->ok)
    resultOf(in).setAttachment(block);
  else
    delete block;
  return 1;
}

u16 bi_txgetinfo(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  TextInfo t = console().info();
  Variable& r = resultOf(in);
  r.setInt(t.currentMode);
  const struct {
    const char* name;
    int value;
  } members[] = {
      {"viewleft", t.winLeft},
      {"viewtop", t.winTop},
      {"viewwidth", t.winRight - t.winLeft + 1},
      {"viewheight", t.winBottom - t.winTop + 1},
      {"width", t.screenWidth},
      {"height", t.screenHeight},
      {"attr", t.attribute},
      {"curmode", t.currentMode},
  };
  for (const auto& m : members)
    if (!setIntMember(in, r, m.name, m.value)) return 0;
  return 1;
}

u16 bi_txgotoxy(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  console().gotoXY(argInt16(in, 0), argInt16(in, 1));
  return 1;
}

u16 bi_txinit(Interpreter&) {
  textScreenEnabled = 1;
  return 1;
}

u16 bi_txmode(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  console().selectMode(argInt16(in, 0));
  return 1;
}

// txoutch(code [, count]): the low byte of the code, count times (nothing
// for a count of 0 or less).
u16 bi_txoutch(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  char chunk[256];
  const char c = (char)(u8)argInt(in, 0);
  for (size_t i = 0; i < sizeof chunk; ++i) chunk[i] = c;
  for (i32 left = argInt16(in, 1, 1); left > 0;) {
    size_t n = left < (i32)sizeof chunk ? (size_t)left : sizeof chunk;
    console().write(chunk, n);
    left -= (i32)n;
  }
  return 1;
}

// txputblock(block [, left [, top]]): the cells back at their own place or
// with their top-left corner at (left, top); 1 if they were written.
u16 bi_txputblock(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  Variable* given = argAt(in, 0);
  if (!given) return fail(in, ERR_OUT_OF_MEMORY);
  Attachment* a = given->attachment();
  if (!a || a->kind() != Attachment::kTextBlock) return fail(in, ERR_INVALID_ARGUMENT);
  const TextBlock& block = *static_cast<const TextBlock*>(a);
  int left = hasArg(in, 1) ? argInt16(in, 1) : block.left;
  int top = hasArg(in, 2) ? argInt16(in, 2) : block.top;
  int right = left + (block.right - block.left);
  int bottom = top + (block.bottom - block.top);
  bool ok = block.cells && block.cellBytes() <= block.size &&
            console().writeRect(left, top, right, bottom, block.cells);
  resultOf(in).setInt(ok ? 1 : 0);
  return 1;
}

u16 bi_txsetattr(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  console().setAttribute(argInt(in, 0) & 0xFF);
  return 1;
}

u16 bi_txterm(Interpreter&) {
  textScreenEnabled = 0;
  return 1;
}

u16 bi_txwherex(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  resultOf(in).setInt(console().whereX());
  return 1;
}

u16 bi_txwherey(Interpreter& in) {
  if (!textScreenEnabled) return 0;
  resultOf(in).setInt(console().whereY());
  return 1;
}

}  // namespace zarn

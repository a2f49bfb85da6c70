// Terminal key bytes to PC keys. Pure logic, shared by the host keyboard
// and its tests.
#pragma once
#include "core/Types.h"

namespace zarn {

struct DecodedKey {
  // Bytes taken from the input; 0 when the bytes so far begin a sequence
  // that more bytes may complete (nothing is taken then).
  size_t length = 0;
  // The key: a character code 1..255; 0 for an extended key whose scan code
  // is `scan`; -1 when the bytes taken are a sequence that means no PC key.
  int code = -1;
  int scan = 0;
  // The PC's Ctrl-Break (Ctrl-\ in raw mode): the key is the zero code with
  // scan code 0, and the keyboard raises the break when it takes it.
  bool isBreak = false;
};

// How the terminal sends typed characters beyond ASCII: as bytes that are
// the PC's character codes themselves, or as UTF-8.
enum class TypedText { Bytes, Utf8 };

// Decodes the first key of `n` bytes from a terminal in raw mode. With
// `final` set no further bytes are coming soon, so an unfinished sequence
// is taken as it stands: a lone ESC is the Esc key (27).
//
// Enter is 13 (from CR or LF), Backspace 8 (also DEL 127). Cursor and
// function keys (CSI and SS3 sequences of xterm, VT220 and the Linux
// console, modifiers ignored) become extended keys: Up 72, Down 80, Left 75,
// Right 77, Home 71, End 79, PgUp 73, PgDn 81, Ins 82, Del 83, F1-F10 59-68,
// F11 133, F12 134, Shift-Tab 15; Ctrl-@ (byte 0) is extended key 3;
// Ctrl-\ (byte 28) is Ctrl-Break. ESC followed by a byte that starts no
// sequence is the Esc key alone.
//
// With TypedText::Utf8 a character of two to four bytes is the one key of
// the PC character set whose glyph it is (é is 130); a character that has
// no glyph there is no key. Bytes that are no UTF-8 are no key and taken
// one run at a time: a lead byte with the continuation bytes that followed
// it, up to the first byte that cannot continue it (that byte begins the
// next key), or a stray continuation byte alone. A character still
// arriving waits like an unfinished sequence, and with `final` it is
// dropped.
DecodedKey decodeTerminalKey(const u8* p, size_t n, bool final, TypedText text);

}  // namespace zarn

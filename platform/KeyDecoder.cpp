#include "platform/KeyDecoder.h"

#include "platform/PcCharset.h"

namespace zarn {

namespace {

constexpr u8 kEsc = 27;
constexpr u8 kCtrlBackslash = 28;
// A CSI sequence longer than this is not a key; it is dropped whole.
constexpr size_t kMaxSequence = 32;

DecodedKey key(size_t length, int code) {
  DecodedKey k;
  k.length = length;
  k.code = code;
  return k;
}

DecodedKey extended(size_t length, int scan) {
  DecodedKey k;
  k.length = length;
  k.code = 0;
  k.scan = scan;
  return k;
}

DecodedKey noKey(size_t length) { return key(length, -1); }

DecodedKey ctrlBreak() {
  DecodedKey k = extended(1, 0);
  k.isBreak = true;
  return k;
}

// Scan code of the final letter of "CSI ... letter" or "SS3 letter"; 0 when
// the letter names no key.
int letterScan(u8 c) {
  switch (c) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    case 'P': return 59;
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    case 'Z': return 15;
    default: return 0;
  }
}

// Scan code of "CSI number ~"; 0 when the number names no key.
int tildeScan(u32 n) {
  switch (n) {
    case 1: case 7: return 71;
    case 2: return 82;
    case 3: return 83;
    case 4: case 8: return 79;
    case 5: return 73;
    case 6: return 81;
    case 11: return 59;
    case 12: return 60;
    case 13: return 61;
    case 14: return 62;
    case 15: return 63;
    case 17: return 64;
    case 18: return 65;
    case 19: return 66;
    case 20: return 67;
    case 21: return 68;
    case 23: return 133;
    case 24: return 134;
    default: return 0;
  }
}

// p[0] == ESC, p[1] == '['.
DecodedKey decodeCsi(const u8* p, size_t n, bool final) {
  if (n < 3) return final ? key(1, kEsc) : noKey(0);
  if (p[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (n < 4) return final ? key(1, kEsc) : noKey(0);
    if (p[3] >= 'A' && p[3] <= 'E') return extended(4, 59 + (p[3] - 'A'));
    return noKey(4);
  }
  u32 first = 0;
  bool inFirst = true;
  for (size_t i = 2; i < n; ++i) {
    u8 c = p[i];
    if (c >= '0' && c <= '9') {
      if (inFirst && first < 1000) first = first * 10 + (u32)(c - '0');
      continue;
    }
    if (c >= 0x20 && c <= 0x3F) {  // other parameter and intermediate bytes
      inFirst = false;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) {
      int scan = c == '~' ? tildeScan(first) : letterScan(c);
      return scan ? extended(i + 1, scan) : noKey(i + 1);
    }
    return noKey(i);  // not a sequence byte: drop what came before it
  }
  if (n >= kMaxSequence) return noKey(n);
  return final ? key(1, kEsc) : noKey(0);
}

// p[0] >= 0x80: one character in UTF-8 (see decodeTerminalKey).
DecodedKey decodeUtf8(const u8* p, size_t n, bool final) {
  const u8 lead = p[0];
  size_t length;
  u32 cp;
  // The range of the second byte: it rules out overlong forms, the
  // surrogates and code points past U+10FFFF.
  u8 low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return noKey(1);  // a continuation byte, or a byte that begins nothing
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= n) return final ? noKey(i) : noKey(0);
    const u8 c = p[i];
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return noKey(i);
    cp = (cp << 6) | (c & 0x3Fu);
  }
  const u8 ch = pcCharOfUnicode(cp);
  return ch != 0 ? key(length, ch) : noKey(length);
}

}  // namespace

DecodedKey decodeTerminalKey(const u8* p, size_t n, bool final, TypedText text) {
  if (n == 0) return noKey(0);
  u8 c = p[0];
  if (c >= 0x80 && text == TypedText::Utf8) return decodeUtf8(p, n, final);
  if (c != kEsc) {
    if (c == 0) return extended(1, 3);
    if (c == kCtrlBackslash) return ctrlBreak();
    if (c == 10 || c == 13) return key(1, 13);
    if (c == 127) return key(1, 8);
    return key(1, c);
  }
  if (n == 1) return final ? key(1, kEsc) : noKey(0);
  if (p[1] == '[') return decodeCsi(p, n, final);
  if (p[1] == 'O') {
    if (n < 3) return final ? key(1, kEsc) : noKey(0);
    if (p[2] == 'M') return key(3, 13);  // keypad Enter
    int scan = letterScan(p[2]);
    return scan ? extended(3, scan) : noKey(3);
  }
  return key(1, kEsc);
}

}  // namespace zarn

// asc chr hex oct instr isstrtype lcase ucase left right mid len pad.
// None of them fails: each sets a value and returns 1, unless memory runs
// out, which is error 3: a text is made whole or not at all.
#include <cstdio>
#include <cstring>

#include "builtins/BuiltinArgs.h"
#include "builtins/Builtins.h"

namespace zarn {

namespace {

// A wider request is not cut down to this: bi_pad hands the text back unpadded, so its buffer
// never passes 4096 bytes.
constexpr i32 kMaxPadWidth = 4096;

u16 textResult(Interpreter& in, const String& s) {
  if (!resultOf(in).setString(s)) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

// Takes exactly n bytes, so s needs no terminator: bi_chr passes the address of a single char.
u16 textResult(Interpreter& in, const char* s, i32 n) {
  String t;
  if (!t.assign(s, n)) return fail(in, ERR_OUT_OF_MEMORY);
  return textResult(in, t);
}

bool isDigit(u8 c) { return c >= '0' && c <= '9'; }
}  // namespace

u16 bi_asc(Interpreter& in) {
  String s;
  if (!argText(in, 0, s)) return 0;
  // The byte is read as signed: "A" gives 65, a first byte of 0xE9 gives -23, and an empty text
  // gives 0 from its terminator.
  resultOf(in).setInt((i32)(i8)(u8)s.c_str()[0]);
  return 1;
}

u16 bi_chr(Interpreter& in) {
  // Only the low 8 bits count, so 321 gives "A" just as 65 does. A zero byte cannot be held in
  // zero-terminated text, so 0 and 256 give the empty text.
  char c = (char)(u8)argInt(in, 0);
  return textResult(in, &c, c ? 1 : 0);
}

u16 bi_hex(Interpreter& in) {
  char buf[16];
  // The step through u32 holds negative numbers to 32 bits even where long is wider: -1 gives
  // FFFFFFFF.
  std::snprintf(buf, sizeof buf, "%lX", (unsigned long)(u32)argInt(in, 0));
  return textResult(in, buf, (i32)std::strlen(buf));
}

u16 bi_oct(Interpreter& in) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%lo", (unsigned long)(u32)argInt(in, 0));
  return textResult(in, buf, (i32)std::strlen(buf));
}

u16 bi_instr(Interpreter& in) {
  String spareS, spareT;
  const String* s = argString(in, 0, spareS);
  const String* t = s ? argString(in, 1, spareT) : nullptr;
  if (!t) return 0;
  const char* hit = std::strstr(s->c_str(), t->c_str());
  // Positions count from 1, leaving 0 for "not found": "l" in "hello" gives 3. An empty search
  // text matches at the start and gives 1.
  resultOf(in).setInt(hit ? (i32)(hit - s->c_str()) + 1 : 0);
  return 1;
}

u16 bi_isstrtype(Interpreter& in) {
  String s;
  if (!argText(in, 0, s)) return 0;
  u16 kind = (u16)argInt(in, 1);
  const u8* p = (const u8*)s.c_str();
  // An empty text is of no type, so it gives 0 for every kind.
  int fits = *p != 0;
  bool pointSeen = false;
  for (; *p && fits; ++p) {
    switch (kind) {
      case 0: fits = isDigit(*p); break;
      case 1:
        if (*p == '.') {
          // The first point passes and a second one fails: "1.5" fits, "1.2.3" does not.
          fits = !pointSeen;
          pointSeen = true;
        } else {
          fits = isDigit(*p);
        }
        break;
      case 2: fits = isAsciiLetter(*p); break;
      case 3: fits = isDigit(*p) || isAsciiLetter(*p); break;
      default: fits = 0; break;
    }
  }
  resultOf(in).setInt(fits);
  return 1;
}

u16 bi_lcase(Interpreter& in) {
  String s;
  if (!argText(in, 0, s)) return 0;
  if (!s.toLower()) return fail(in, ERR_OUT_OF_MEMORY);
  return textResult(in, s);
}

u16 bi_ucase(Interpreter& in) {
  String s;
  if (!argText(in, 0, s)) return 0;
  if (!s.toUpper()) return fail(in, ERR_OUT_OF_MEMORY);
  return textResult(in, s);
}

u16 bi_left(Interpreter& in) {
  String spare;
  const String* s = argString(in, 0, spare);
  if (!s) return 0;
  if (!left(*s, argInt16(in, 1), resultOf(in).textToWrite())) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_right(Interpreter& in) {
  String spare;
  const String* s = argString(in, 0, spare);
  if (!s) return 0;
  if (!right(*s, argInt16(in, 1), resultOf(in).textToWrite())) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_mid(Interpreter& in) {
  String spare;
  const String* s = argString(in, 0, spare);
  if (!s) return 0;
  i16 start = (i16)(argInt16(in, 1) - 1);
  i16 count = hasArg(in, 2) ? argInt16(in, 2) : (i16)-1;
  if (!mid(*s, start, count, resultOf(in).textToWrite())) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_len(Interpreter& in) {
  String spare;
  const String* s = argString(in, 0, spare);
  if (!s) return 0;
  resultOf(in).setInt(s->length());
  return 1;
}

u16 bi_pad(Interpreter& in) {
  String s;
  if (!argText(in, 0, s)) return 0;
  i32 width = argInt(in, 1);
  // Text is never cut to the width. This also catches zero and negative widths, so the allocation
  // below is for 1 to 4096 bytes.
  if (width > kMaxPadWidth || s.length() >= width) return textResult(in, s);
  i32 align = argInt(in, 2);
  // For "ab" in width 5, align 0 starts the text at 0, align 1 at (5 - 2) / 2 = 1, and other
  // values at 3. When centring, an odd blank goes to the right.
  i32 place = align == 0 ? 0 : (align == 1 ? (width - s.length()) / 2 : width - s.length());
  char* buf = static_cast<char*>(memAlloc((size_t)width));
  if (!buf) return fail(in, ERR_OUT_OF_MEMORY);
  std::memset(buf, ' ', (size_t)width);
  std::memcpy(buf + place, s.c_str(), (size_t)s.length());
  String padded;
  bool ok = padded.assign(buf, width);
  memFree(buf);
  if (!ok) return fail(in, ERR_OUT_OF_MEMORY);
  return textResult(in, padded);
}

}  // namespace zarn

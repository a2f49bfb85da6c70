// Token codes, grouped by their high bits so the evaluator can recognise a
// whole family of operators with one test.
#pragma once
#include "core/Types.h"

namespace zarn {

using TokenCode = u16;

enum : TokenCode {
  TK_IDENTIFIER = 0x0080,

  // Keywords: 0x0100 + index in the keyword table (ORDER KEYWORDS).
  TK_CONST = 0x0100,
  TK_ELSE = 0x0101,
  TK_ELSEIF = 0x0102,
  TK_END = 0x0103,
  TK_EXITLOOP = 0x0104,
  TK_FOR = 0x0105,
  TK_GLOBAL = 0x0106,
  TK_GOTO = 0x0107,
  TK_IF = 0x0108,
  TK_NEXT = 0x0109,
  TK_PCODE = 0x010A,
  TK_RETURN = 0x010B,
  TK_SUB = 0x010C,
  TK_THEN = 0x010D,
  TK_TO = 0x010E,
  TK_WEND = 0x010F,
  TK_WHILE = 0x0110,

  TK_INTEGER = 0x0200,
  TK_REAL = 0x0201,
  TK_STRING = 0x0202,

  TK_OPERATOR = 0x0400,  // every operator carries this bit
  TK_LOGICAL = 0x0800,   // and, or
  TK_COMPARE = 0x1000,   // = <> < > <= >=
  TK_SIGN = 0x2000,      // + -, which may also stand before an operand

  TK_MUL = 0x0403,
  TK_DIV = 0x0404,
  TK_MOD = 0x0405,
  TK_CONCAT = 0x0406,
  TK_BITAND = 0x0407,
  TK_BITOR = 0x0408,
  TK_BITXOR = 0x0409,
  TK_AND = 0x0C20,
  TK_OR = 0x0C21,
  TK_EQ = 0x1400,
  TK_NE = 0x1410,
  TK_LT = 0x1411,
  TK_GT = 0x1412,
  TK_LE = 0x1413,
  TK_GE = 0x1414,
  TK_PLUS = 0x2401,
  TK_MINUS = 0x2402,

  TK_LPAREN = 0x4000,
  TK_RPAREN = 0x4001,
  TK_COMMA = 0x4002,
  TK_COLON = 0x4003,
  TK_COMMENT = 0x4004,
  TK_LBRACKET = 0x4005,
  TK_RBRACKET = 0x4006,
  TK_NONE = 0x40FC,   // nothing read yet: after reset or a restored position
  TK_EOL = 0x40FD,
  TK_EOF = 0x40FE,
  TK_OTHER = 0x40FF,
};

// A statement ends at a line end, the end of the file, a comment, or where
// nothing has been read yet.
constexpr bool endsStatement(TokenCode c) {
  return c == TK_NONE || c == TK_EOL || c == TK_EOF || c == TK_COMMENT;
}

// The code of an identifier's text: a word operator ("and", "or"), a
// keyword or TK_IDENTIFIER. The whole text (dots included) is the key.
TokenCode lookupReservedWord(const char* text);

// Character classes of codes 0..127; every code from 128 up is in none.
enum : u8 {
  CC_IDSTART = 1,
  CC_IDCHAR = 2,
  CC_NUMBER = 4,
  CC_OCTAL = 8,
  CC_HEX = 16,
};
struct CharClassTable {
  u8 bits[128];
};
constexpr CharClassTable makeCharClassTable() {
  CharClassTable t{};
  for (int c = 0; c < 128; ++c) {
    u8 bits = 0;
    bool letter = isAsciiLetter((u8)c);
    bool digit = c >= '0' && c <= '9';
    if (letter || c == '_') bits |= CC_IDSTART;
    if (letter || digit || c == '_' || c == '.') bits |= CC_IDCHAR;
    if (digit || c == '.') bits |= CC_NUMBER;
    if (c >= '0' && c <= '7') bits |= CC_OCTAL;
    if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= CC_HEX;
    t.bits[c] = bits;
  }
  return t;
}
inline constexpr CharClassTable kCharClasses = makeCharClassTable();
inline bool isClass(int c, u8 mask) {
  return (u16)c < 128 && (kCharClasses.bits[(u16)c] & mask) != 0;
}

}  // namespace zarn

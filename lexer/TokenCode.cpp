#include "lexer/TokenCode.h"

#include "core/String.h"

namespace zarn {

const ReservedWord kWordOperators[2] = {{"and", TK_AND}, {"or", TK_OR}};

const char* const kKeywords[17] = {
    "const", "else", "elseif", "end",  "exitloop", "for",  "global", "goto", "if",
    "next",  "pcode", "return", "sub", "then",     "to",   "wend",   "while",
};
static_assert(TK_WHILE - TK_CONST + 1 == sizeof kKeywords / sizeof kKeywords[0],
              "keyword table and keyword codes must agree");

u8 charClassTable[128];

void fillCharClassTable() {
  static bool filled = false;
  if (filled) return;
  for (int c = 0; c < 128; ++c) {
    u8 bits = 0;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    if (letter || c == '_') bits |= CC_IDSTART;
    if (letter || digit || c == '_' || c == '.') bits |= CC_IDCHAR;
    if (digit || c == '.') bits |= CC_NUMBER;
    if (c >= '0' && c <= '7') bits |= CC_OCTAL;
    if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= CC_HEX;
    charClassTable[c] = bits;
  }
  filled = true;
}

TokenCode lookupReservedWord(const char* text) {
  int lo = 0, count = 2;
  while (count > 0) {
    int half = count / 2;
    int c = compareNames(text, kWordOperators[lo + half].name);
    if (c == 0) return kWordOperators[lo + half].code;
    if (c < 0) {
      count = half;
    } else {
      lo += half + 1;
      count -= half + 1;
    }
  }
  lo = 0;
  count = 17;
  while (count > 0) {
    int half = count / 2;
    int c = compareNames(text, kKeywords[lo + half]);
    if (c == 0) return (TokenCode)(TK_CONST + lo + half);
    if (c < 0) {
      count = half;
    } else {
      lo += half + 1;
      count -= half + 1;
    }
  }
  return TK_IDENTIFIER;
}

}  // namespace zarn

/*
 * Turns the characters of the virtual getChar into tokens, leaving text and code in the shared
 * token_. The first character after the blanks picks the kind, and numbers and strings go on to
 * their own scanners. A scan that must read one character too far gives it back with ungetChar, so
 * a getChar has to honour charHeldBack_. Texts pass through a small buffer, and a word, number or
 * string that finds no memory ends as TK_OTHER. The key of a scrambled section is owned here,
 * while decoding is left to the reader.
 */
#include "lexer/Lexer.h"

#include <cstring>

#include "core/Memory.h"
#include "core/Variable.h"
#include "lexer/Scrambler.h"

namespace zarn {

namespace {

// Token texts are collected here and handed to the token's String in one
// assignment (or a few, for very long string literals).
class TextCollector {
 public:
  // `shortened` is set when memory for the text ran out.
  TextCollector(String& target, bool& shortened) : target_(target), shortened_(shortened) {
    // Needed for the empty literal "" too: flush does nothing without characters, so the previous
    // token's text would stay.
    target_.clear();
  }
  // The last characters reach the target only here, so the text is complete only once the
  // collector's scope has ended.
  ~TextCollector() { flush(); }
  void add(char c) {
    if (n_ == sizeof buf_) flush();
    buf_[n_++] = c;
  }
  void flush() {
    if (n_ > 0) {
      // As with appends of one character each, a text at the length limit
      // takes nothing more: the rest of the token is dropped, not a chunk.
      i32 room = String::kMaxLength - target_.length();
      // With room for 100 more and 256 buffered, 100 are kept and 156 dropped. Hitting the limit
      // does not count as running out of memory.
      i32 n = n_ < room ? n_ : room;
      bool ok = target_.length() == 0 ? target_.assign(buf_, n) : target_.appendBytes(buf_, n);
      if (!ok && n > 0) shortened_ = true;  // the text comes out shorter
      n_ = 0;
    }
  }

 private:
  String& target_;
  bool& shortened_;
  char buf_[256];
  i32 n_ = 0;
};

// The caller has checked CC_HEX; whatever is left after the first two tests is taken for 'A' to
// 'F'.
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

Lexer::Lexer() {
  reset();
}

Lexer::~Lexer() {
  memFree(key_);
  key_ = nullptr;
}

void Lexer::reset() {
  textLost_ = false;
  line_ = 1;
  lineChanged();
  lineAdvancePending_ = false;
  token_.name().clear();
  token_.code = TK_NONE;
  charHeldBack_ = false;
  tokenHeldBack_ = false;
}

void Lexer::setToken(const String& text, TokenCode code) {
  // text() hands out this very String, so a caller may pass it back just to change the code.
  if (&text != &token_.name()) token_.name().assign(text);
  token_.code = code;
}

void Lexer::setToken(const char* text, TokenCode code) {
  token_.name().assign(text);
  token_.code = code;
}

// Values above 2147483647 come out negative: 0xFFFFFFFF gives -1.
i32 Lexer::parseIntegerText() const { return (i32)parseUnsigned32(token_.name().c_str()); }

// Tests the current token first: when it already ends the line, nothing is read and the next line
// is not lost.
TokenCode Lexer::skipLine() {
  while (token_.code != TK_EOL && token_.code != TK_EOF) nextToken();
  return token_.code;
}

bool Lexer::setKey(const char* key) {
  u8* stored = static_cast<u8*>(memAlloc(std::strlen(key) + 1));
  if (stored) storeScrambleKey(key, stored);
  memFree(key_);
  key_ = stored;
  if (!key_) {
    lineChanged();
    return false;
  }
  decodeFromLine_ = (i16)(line_ + 1);
  lineChanged();
  return true;
}

// The scan proper, from the current reading state (nextToken has dealt with
// push-back and the line count).
TokenCode Lexer::scanToken() {
  textShortened_ = false;
  int c;
  // The end is -1, which is also <= 32, so it needs its own test or the loop would never leave it.
  // The line feed stops the loop because it is a token.
  do c = getChar(); while (c != -1 && c != '\n' && c <= 32);

  TokenCode code;
  // Words, numbers and strings are their text; the other tokens are their
  // code (their text only shows in messages).
  const bool isText = isClass(c, CC_IDSTART) || isClass(c, CC_NUMBER) || c == '"';
  if (isClass(c, CC_IDSTART)) {
    {
      // The inner block ends the collector before the reserved word lookup reads the text.
      TextCollector text(token_.name(), textShortened_);
      text.add((char)c);
      for (;;) {
        int d = getChar();
        if (!isClass(d, CC_IDCHAR)) {
          ungetChar();
          break;
        }
        text.add((char)d);
      }
    }
    code = lookupReservedWord(token_.name().c_str());
  } else if (isClass(c, CC_NUMBER)) {
    code = scanNumber(c);
  } else if (c == '"') {
    code = scanString();
  } else {
    char one = (char)c;
    String& text = token_.name();
    switch (c) {
      case '\n':
        if (!text.assign("<EOL>")) textShortened_ = true;
        code = TK_EOL;
        // The count moves on at the next nextToken, so line() still names the line that this token
        // ends.
        lineAdvancePending_ = true;
        break;
      case -1:
        if (!text.assign("<EOF>")) textShortened_ = true;
        code = TK_EOF;
        break;
      case '#': code = TK_CONCAT; break;
      case '%': code = TK_MOD; break;
      case '&': code = TK_BITAND; break;
      case '(': code = TK_LPAREN; break;
      case ')': code = TK_RPAREN; break;
      case '*': code = TK_MUL; break;
      case '+': code = TK_PLUS; break;
      case ',': code = TK_COMMA; break;
      case '-': code = TK_MINUS; break;
      case ':': code = TK_COLON; break;
      case ';': code = TK_COMMENT; break;
      case '=': code = TK_EQ; break;
      case '[': code = TK_LBRACKET; break;
      case ']': code = TK_RBRACKET; break;
      case '^': code = TK_BITXOR; break;
      case '|': code = TK_BITOR; break;
      // '/', '<' and '>' pass through here too; the next switch sets their code after a look at
      // the following character.
      default: code = TK_OTHER; break;
    }
    if (c != '\n' && c != -1) {
      if (!text.assign(&one, 1)) textShortened_ = true;
      int d;
      switch (c) {
        case '/':
          d = getChar();
          if (d == '/') {
            if (!text.assign("//")) textShortened_ = true;
            code = TK_COMMENT;
          } else {
            ungetChar();
            code = TK_DIV;
          }
          break;
        case '<':
          d = getChar();
          if (d == '>') {
            if (!text.assign("<>")) textShortened_ = true;
            code = TK_NE;
          } else if (d == '=') {
            if (!text.assign("<=")) textShortened_ = true;
            code = TK_LE;
          } else {
            ungetChar();
            code = TK_LT;
          }
          break;
        case '>':
          d = getChar();
          if (d == '=') {
            if (!text.assign(">=")) textShortened_ = true;
            code = TK_GE;
          } else {
            ungetChar();
            code = TK_GT;
          }
          break;
        default:
          break;
      }
    }
  }
  // Other tokens keep their code when their text fails; skipLine, for one, depends on TK_EOL.
  if (textShortened_ && isText) {
    code = TK_OTHER;
    textLost_ = true;
  }
  token_.code = code;
  return code;
}

// A digit or a point has been read.
TokenCode Lexer::scanNumber(int c) {
  TextCollector text(token_.name(), textShortened_);
  text.add((char)c);
  bool hex = false, real = false;
  if (c == '0') {
    int d = getChar();
    if (d == 'x' || d == 'X') {
      text.add((char)d);
      hex = true;
    } else {
      ungetChar();
    }
  }
  if (c == '.') real = true;
  for (;;) {
    int d = getChar();
    bool belongs = isClass(d, CC_NUMBER) || (hex && isClass(d, CC_HEX));
    if (!belongs) break;
    if (d == '.') {
      // A second point, or one after hex digits, starts a new token: 1.2.3 reads as 1.2 and .3.
      if (real || hex) break;
      real = true;
    }
    text.add((char)d);
  }
  ungetChar();
  return real ? TK_REAL : TK_INTEGER;
}

// The opening quote has been read.
TokenCode Lexer::scanString() {
  TextCollector text(token_.name(), textShortened_);
  for (;;) {
    int c = getChar();
    if (c == '"') break;
    // An unclosed literal ends with its line and is still a TK_STRING. The line feed is held back
    // so that it becomes the TK_EOL that advances the line count.
    if (c == '\n' || c == -1) {
      ungetChar();
      break;
    }
    if (c != '^') {
      text.add((char)c);
      continue;
    }
    int e = getChar();
    if (e == '\n' || e == -1) {
      ungetChar();
      break;
    }
    switch (asciiLower((u8)e)) {
      case '"': text.add('"'); break;
      case '\'': text.add('\''); break;
      case '^': text.add('^'); break;
      case 'a': text.add(7); break;
      case 'b': text.add(8); break;
      case 'f': text.add(12); break;
      case 'n': text.add(10); break;
      case 'r': text.add(13); break;
      case 't': text.add(9); break;
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2) {
          int d = getChar();
          if (!isClass(d, CC_HEX)) {
            // The character may be the closing quote, which the outer loop must see. ^x4G gives
            // byte 4 and then G.
            ungetChar();
            break;
          }
          value = value * 16 + hexValue(d);
          ++digits;
        }
        text.add(digits ? (char)value : '?');
        break;
      }
      default: {
        int value = 0, digits = 0;
        while (digits < 3) {
          int d = getChar();
          if (!isClass(d, CC_OCTAL)) {
            ungetChar();
            break;
          }
          value = value * 8 + (d - '0');
          ++digits;
        }
        // Three octal digits reach 511, so the mask keeps the low byte.
        text.add(digits ? (char)(value & 255) : '?');
        break;
      }
    }
  }
  return TK_STRING;
}

}  // namespace zarn

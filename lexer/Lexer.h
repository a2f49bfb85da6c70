// The on-demand token scanner: one character of look-ahead, one token of
// push-back, a line counter. Characters come from the virtual getChar.
#pragma once
#include "core/ListNode.h"
#include "lexer/SourcePosition.h"
#include "lexer/TokenCode.h"

namespace zarn {

class Token : public NamedObject {
 public:
  TokenCode code = TK_NONE;
};

class Lexer : public HeapObject {
 public:
  Lexer();
  virtual ~Lexer();
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  virtual bool open(const char* path) = 0;
  virtual void close() = 0;
  virtual void reset();
  virtual bool tell(SourcePosition& pos) = 0;
  virtual bool seek(const SourcePosition& pos) = 0;
  virtual i16 getChar() = 0;  // 0..255, or -1 at the end
  // A digest of the text opened last: equal digests, equal texts (the
  // reader's own positions stay valid across a reopening).
  virtual u64 contentDigest() const { return 0; }

  // Scans the next token and returns its code.
  TokenCode nextToken() {
    if (tokenHeldBack_) {
      tokenHeldBack_ = false;
      return token_.code;
    }
    if (lineAdvancePending_) {
      lineAdvancePending_ = false;
      line_ = (i16)(line_ + 1);
      lineChanged();
    }
    return scanToken();
  }
  TokenCode code() const { return token_.code; }
  // The current token's text, valid until the next token is read.
  const String& text() const { return token_.name(); }
  // The value of the current TK_INTEGER token (unsigned 32-bit with base
  // detection, as a signed integer).
  i32 integerValue() const { return parseIntegerText(); }
  bool tokenHeldBack() const { return tokenHeldBack_; }
  // Whether, since the source was opened, a word, number or string could not
  // be read for want of memory for its text. Such a token comes out as
  // TK_OTHER, which no statement accepts: the script has not been read as
  // written, and the interpreter reports "Out of memory".
  bool textLost() const { return textLost_; }

  i16 line() const { return line_; }
  void ungetToken() { tokenHeldBack_ = true; }
  // Forgets a pushed-back token (seek leaves the flag as it was).
  void dropPushBack() { tokenHeldBack_ = false; }
  void ungetChar() { charHeldBack_ = true; }
  TokenCode skipLine();
  void setToken(const String& text, TokenCode code);
  void setToken(const char* text, TokenCode code);

  // Installs the key of a scrambled section starting on the next line.
  bool setKey(const char* key);

 protected:
  // To be called whenever line_ changes: whether the line is decoded.
  void lineChanged() { decoding_ = key_ && decodeFromLine_ <= line_; }
  size_t pos_ = 0;          // byte offset of the next byte to read (a reader that keeps it)
  size_t lastCharPos_ = 0;  // where the byte that produced lastChar_ started

  bool charHeldBack_ = false;
  bool tokenHeldBack_ = false;
  i16 line_ = 1;
  i16 lastChar_ = 0;
  Token token_;
  bool textShortened_ = false;  // the current scan ran out of memory for its text
  bool textLost_ = false;       // some scan since reset() did so for a word, number or string
  bool lineAdvancePending_ = false;
  bool decoding_ = false;  // the current line is decoded with the key
  u8* key_ = nullptr;  // stored (transformed, reversed) key, zero-terminated
  i16 decodeFromLine_ = -1;

 private:
  i32 parseIntegerText() const;
  TokenCode scanToken();
  TokenCode scanNumber(int c);
  TokenCode scanString();
};

}  // namespace zarn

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

  TokenCode nextToken();
  TokenCode code() const { return token_.code; }
  // The current token's text. It may live in the reader's token cache: copy
  // it before reading on if it must outlive the next token.
  const String& text() const { return *text_; }
  i16 line() const { return line_; }
  void ungetToken() { tokenHeldBack_ = true; }
  void ungetChar() { charHeldBack_ = true; }
  TokenCode skipLine();
  void setToken(const String& text, TokenCode code);
  void setToken(const char* text, TokenCode code);

  // Installs the key of a scrambled section starting on the next line.
  bool setKey(const char* key);

 protected:
  // A reader may keep the tokens it has scanned, by position, and hand them
  // out again instead of scanning afresh (the script is re-read for every
  // loop turn and call). lookupToken is asked before a scan and returns
  // true when it has set the current token and the reading state exactly as
  // the scan would have; storeToken is told about each scan, from `start`.
  virtual bool lookupToken(bool decoding) {
    (void)decoding;
    return false;
  }
  virtual void storeToken(bool decoding) { (void)decoding; }
  virtual void keyChanged() {}

  bool charHeldBack_ = false;
  bool tokenHeldBack_ = false;
  i16 line_ = 1;
  i16 lastChar_ = 0;
  Token token_;
  // After token_: its initializer calls a member of token_, which must exist.
  const String* text_ = &token_.name();
  bool lineAdvancePending_ = false;
  u8* key_ = nullptr;  // stored (transformed, reversed) key, zero-terminated
  i16 decodeFromLine_ = -1;

 private:
  TokenCode scanNumber(int c);
  TokenCode scanString();
};

}  // namespace zarn

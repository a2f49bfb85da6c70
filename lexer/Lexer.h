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

  // Scans the next token (or takes it from the token cache) and returns
  // its code. The cache hit is kept inline: it is the common case.
  TokenCode nextToken() {
    if (tokenHeldBack_) {
      tokenHeldBack_ = false;
      return token_.code;
    }
    if (lineAdvancePending_) {
      lineAdvancePending_ = false;
      line_ = (i16)(line_ + 1);
    }
    if (cache_) {
      // A cached token: the reading state after it is its resume offset
      // with nothing held back (the byte there is read again, and decodes
      // the same way, since it is on the same line).
      CachedToken* t = cache_[charHeldBack_ ? lastCharPos_ : pos_];
      if (t && t->decoding == (key_ && decodeFromLine_ <= line_)) {
        token_.code = t->code;
        text_ = &t->text;
        cached_ = t;
        pos_ = t->resume;
        charHeldBack_ = false;
        if (t->code == TK_EOL) lineAdvancePending_ = true;
        return t->code;
      }
    }
    return scanToken();
  }
  TokenCode code() const { return token_.code; }
  // The current token's text. It may live in the reader's token cache: copy
  // it before reading on if it must outlive the next token.
  const String& text() const { return *text_; }
  // Whether text() lives in the reader's token cache, where it stays valid
  // while other tokens are read (until the file is reopened or the key
  // changes).
  bool textIsCached() const { return text_ != &token_.name(); }
  // Whether the current token is an identifier without dots, from the cache
  // (false when unknown).
  bool plainCachedName() const { return cached_ && cached_->plain; }

  // A cached identifier token remembers what its name resolved to last, and
  // for which call (a frame serial): the interpreter may use it while that
  // call runs and the cache generation is unchanged.
  struct NameMemo {
    u64 frameSerial = 0;
    void* target = nullptr;
    // A name that is a parameter is the same parameter in every call of the
    // subroutine whose body holds the token: its index among the locals.
    i16 parameterIndex = -1;
    // The subroutine or built-in a call of this name reaches: fixed for a
    // script run once its subroutines are known.
    const void* callee = nullptr;
    bool calleeIsBuiltin = false;
  };
  // A token of the token cache (see below).
  struct CachedToken : HeapObject {
    String text;
    NameMemo memo;
    i32 number;     // the value of a TK_INTEGER
    u32 resume;     // where reading goes on after the token
    TokenCode code;
    bool decoding;
    bool plain;     // a TK_IDENTIFIER without dots
    // The evaluator's countdown of how often to pass over its quick path
    // for an expression that starts here.
    u8 quickSkip;
    // Set by the evaluator when the expression that starts here is longer
    // than its shortest path takes.
    bool notTiny;
  };
  // Cached tokens read ahead without moving the reader: the token the next
  // nextToken() would give when it comes from the cache (null otherwise),
  // and `decoding`, which every token after it on the line must match.
  CachedToken* peekCachedToken(bool& decoding) const {
    if (tokenHeldBack_) {
      decoding = key_ && decodeFromLine_ <= line_;
      return cached_ && cached_->decoding == decoding ? cached_ : nullptr;
    }
    if (!cache_) return nullptr;
    const i16 line = lineAdvancePending_ ? (i16)(line_ + 1) : line_;
    decoding = key_ && decodeFromLine_ <= line;
    CachedToken* t = cache_[charHeldBack_ ? lastCharPos_ : pos_];
    return t && t->decoding == decoding ? t : nullptr;
  }
  // The cached token after `t` on its line, or null.
  __attribute__((always_inline)) CachedToken* cachedTokenAfter(const CachedToken* t, bool decoding) const {
    if (t->code == TK_EOL) return nullptr;
    CachedToken* n = cache_[t->resume];
    return n && n->decoding == decoding ? n : nullptr;
  }
  // Makes `t` (reached by peekCachedToken and cachedTokenAfter) the current
  // token, exactly as reading every token up to it with nextToken would.
  void takeCachedToken(CachedToken* t) {
    if (tokenHeldBack_) {
      tokenHeldBack_ = false;
      if (t == cached_) return;
    }
    if (lineAdvancePending_) line_ = (i16)(line_ + 1);
    lineAdvancePending_ = t->code == TK_EOL;
    token_.code = t->code;
    text_ = &t->text;
    cached_ = t;
    pos_ = t->resume;
    charHeldBack_ = false;
  }

  NameMemo* nameMemo() { return cached_ && cached_->plain ? &cached_->memo : nullptr; }
  u32 cacheGeneration() const { return cacheGeneration_; }
  // The value of the current TK_INTEGER token (unsigned 32-bit with base
  // detection, as a signed integer).
  i32 integerValue() const {
    return cached_ && cached_->code == TK_INTEGER ? cached_->number : parseIntegerText();
  }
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
  // Readers whose positions are byte offsets keep every token they scan,
  // by the offset its scan started at, and hand it out again instead of
  // scanning afresh (the script is re-read for every loop turn and call).
  // A token depends only on the bytes from there and on whether decoding
  // was on; the cache is dropped when the source is reopened or the key
  // changes. A derived reader enables it by setting cacheSlots_ to its size
  // + 1 and keeping pos_ and lastCharPos_.

  void dropTokenCache();
  size_t cacheSlots_ = 0;
  CachedToken** cache_ = nullptr;
  size_t pos_ = 0;          // byte offset of the next byte to read
  size_t lastCharPos_ = 0;  // where the byte that produced lastChar_ started

  bool charHeldBack_ = false;
  bool tokenHeldBack_ = false;
  i16 line_ = 1;
  i16 lastChar_ = 0;
  Token token_;
  // After token_: its initializer calls a member of token_, which must exist.
  const String* text_ = &token_.name();
  // The cache entry the current token came from, or null when it was
  // scanned or set.
  CachedToken* cached_ = nullptr;
  u32 cacheGeneration_ = 0;   // counts the times the cache was dropped
  bool textShortened_ = false;  // the current scan ran out of memory for its text
  bool lineAdvancePending_ = false;
  u8* key_ = nullptr;  // stored (transformed, reversed) key, zero-terminated
  i16 decodeFromLine_ = -1;

 private:
  i32 parseIntegerText() const;
  TokenCode scanToken();
  void storeToken(size_t start, bool decoding);
  TokenCode scanNumber(int c);
  TokenCode scanString();
};

}  // namespace zarn

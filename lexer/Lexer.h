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
      lineChanged();
    }
    if (cache_) {
      // A cached token: the reading state after it is its resume offset
      // with nothing held back (the byte there is read again, and decodes
      // the same way, since it is on the same line).
      CachedToken* t = cache_[charHeldBack_ ? lastCharPos_ : pos_];
      if (t && t->decoding == decoding_) {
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

  // The token cache slot of the current token (the byte offset its scan
  // started at), or -1 when it was scanned afresh or set. Slots name the
  // same tokens until cacheGeneration() changes.
  i32 tokenSlot() const { return cached_ ? (i32)cached_->slot : -1; }
  // Slots and saved file positions lie below this bound.
  size_t slotCount() const { return cacheSlots_; }
  // Changes whenever the text being read may change: the source is opened,
  // closed or given a key.
  u32 cacheGeneration() const { return cacheGeneration_; }
  // The value of the current TK_INTEGER token (unsigned 32-bit with base
  // detection, as a signed integer).
  i32 integerValue() const {
    return cached_ && cached_->code == TK_INTEGER ? cached_->number : parseIntegerText();
  }
  bool tokenHeldBack() const { return tokenHeldBack_; }
  // While the cache is held, a dropped cache is put aside instead of freed:
  // its tokens stay valid (though no longer the reader's) until the last
  // hold is released.
  void holdCache() { ++cacheHolds_; }
  void releaseCache() {
    if (--cacheHolds_ == 0 && retired_) freeRetired();
  }
  bool cacheHeld() const { return cacheHolds_ > 0; }
  // Whether, since the source was opened, a word, number or string could not
  // be read for want of memory for its text. Such a token comes out as
  // TK_OTHER, which no statement accepts: the script has not been read as
  // written, and the interpreter reports "Out of memory".
  bool textLost() const { return textLost_; }

  // Reading ahead in the token cache without moving the reader: a walk
  // starts at the current token's entry (null when it was scanned, set or
  // pushed back), goes on through cachedAfter (null at a line end and where
  // the cache has no entry), and takeCached makes the token it reached the
  // current one, exactly as reading every token up to it would (the walk
  // stays on one line, and no token is pushed back meanwhile).
  struct CachedToken;
  CachedToken* currentCached() const { return tokenHeldBack_ ? nullptr : cached_; }
  CachedToken* cachedAfter(const CachedToken* t) const;
  void takeCached(CachedToken* t) {
    token_.code = t->code;
    text_ = &t->text;
    cached_ = t;
    pos_ = t->resume;
    charHeldBack_ = false;
    lineAdvancePending_ = t->code == TK_EOL;
  }
  // takeCached for a token `t` of line `line` wherever the reader is: what
  // seeking to the position before `t` and reading it gives.
  void jumpToCached(CachedToken* t, i16 line) {
    line_ = line;
    lineChanged();
    token_.name().clear();
    takeCached(t);
  }
  // The cached token that reading on after `eol`, the line end of line
  // `line`, gives (null when it is not in the cache).
  CachedToken* cachedAfterLineEnd(const CachedToken* eol, i16 line) const {
    CachedToken* n = cache_[eol->resume];
    return n && n->decoding == (key_ && decodeFromLine_ <= line + 1) ? n : nullptr;
  }
  // The cached token whose scan started at `slot` on line `line` (null when
  // it is not in the cache).
  CachedToken* cachedAt(size_t slot, i16 line) const {
    CachedToken* n = cache_ && slot < cacheSlots_ ? cache_[slot] : nullptr;
    return n && n->decoding == (key_ && decodeFromLine_ <= line) ? n : nullptr;
  }
  // takeCached for `t`, the cached token after the line end of the line
  // being read (see cachedAfterLineEnd): what reading on to it gives.
  void takeCachedOnNextLine(CachedToken* t) {
    line_ = (i16)(line_ + 1);
    lineChanged();
    takeCached(t);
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

  // A token of the token cache.
 public:
  struct CachedToken : HeapObject {
    String text;
    i32 number;     // the value of a TK_INTEGER
    u32 resume;     // where reading goes on after the token
    u32 slot;       // where its scan started
    TokenCode code;
    bool decoding;
    bool plain;     // a TK_IDENTIFIER without dots
  };

 protected:
  void dropTokenCache();
  // The block of a cache table, in front of its slots: the slot count, and
  // the next table put aside.
  struct TableHead {
    size_t slots;
    TableHead* next;
  };
  // To be called whenever line_ changes: whether the line is decoded.
  void lineChanged() { decoding_ = key_ && decodeFromLine_ <= line_; }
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
  u32 cacheGeneration_ = 0;   // counts the times the cache was dropped or the source closed
  u32 cacheHolds_ = 0;
  TableHead* retired_ = nullptr;  // dropped while held
  bool textShortened_ = false;  // the current scan ran out of memory for its text
  bool textLost_ = false;       // some scan since reset() did so for a word, number or string
  bool lineAdvancePending_ = false;
  bool decoding_ = false;  // the current line is decoded with the key
  u8* key_ = nullptr;  // stored (transformed, reversed) key, zero-terminated
  i16 decodeFromLine_ = -1;

 private:
  i32 parseIntegerText() const;
  static void freeTable(TableHead* head);
  void freeRetired();
  TokenCode scanToken();
  void storeToken(size_t start, bool decoding);
  TokenCode scanNumber(int c);
  TokenCode scanString();
};

inline Lexer::CachedToken* Lexer::cachedAfter(const CachedToken* t) const {
  if (t->code == TK_EOL) return nullptr;
  CachedToken* n = cache_[t->resume];
  return n && n->decoding == t->decoding ? n : nullptr;
}

}  // namespace zarn

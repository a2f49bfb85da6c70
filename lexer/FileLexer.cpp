#include "lexer/FileLexer.h"

#include <cstring>

#include "core/Memory.h"
#include "lexer/Scrambler.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace zarn {

struct FileLexer::CachedToken : HeapObject {
  String text;
  size_t end;          // reading position after the scan
  size_t lastCharPos;  // state of the look-ahead character after the scan
  i16 lastChar;
  bool heldBack;
  bool decoding;
  TokenCode code;
};

FileLexer::FileLexer() { reset(); }

void FileLexer::dropTokenCache() {
  if (!cache_) return;
  if (text_ != &token_.name()) {  // the current text lives in the cache
    token_.name().assign(*text_);
    text_ = &token_.name();
  }
  for (size_t i = 0; i <= size_; ++i) delete cache_[i];
  memFree(cache_);
  cache_ = nullptr;
}

bool FileLexer::lookupToken(bool decoding) {
  if (!data_) return false;
  scanStart_ = charHeldBack_ ? lastCharPos_ : pos_;
  if (!cache_) return false;
  CachedToken* t = cache_[scanStart_];
  if (!t || t->decoding != decoding) return false;
  token_.code = t->code;
  text_ = &t->text;
  pos_ = t->end;
  lastCharPos_ = t->lastCharPos;
  lastChar_ = t->lastChar;
  charHeldBack_ = t->heldBack;
  if (t->code == TK_EOL) lineAdvancePending_ = true;
  return true;
}

void FileLexer::storeToken(bool decoding) {
  if (!data_) return;
  if (!cache_) {
    // The cache is an optimisation: without memory for it, tokens are
    // simply scanned again.
    if (size_ + 1 > (size_t)64 * 1024 * 1024) return;
    cache_ = static_cast<CachedToken**>(memAlloc((size_ + 1) * sizeof(CachedToken*)));
    if (!cache_) return;
    for (size_t i = 0; i <= size_; ++i) cache_[i] = nullptr;
  }
  CachedToken*& slot = cache_[scanStart_];
  if (!slot) {
    slot = new CachedToken();
    if (!slot) return;
  }
  if (!slot->text.assign(token_.name())) {
    delete slot;
    slot = nullptr;
    return;
  }
  slot->end = pos_;
  slot->lastCharPos = lastCharPos_;
  slot->lastChar = lastChar_;
  slot->heldBack = charHeldBack_;
  slot->decoding = decoding;
  slot->code = token_.code;
}

FileLexer::~FileLexer() { close(); }

bool FileLexer::open(const char* path) {
  close();
  u8* data = nullptr;
  size_t size = 0;
  if (!fileSystem().loadFile(path, data, size)) return false;
  if (!data) data = static_cast<u8*>(memAlloc(1));
  if (!data) return false;
  data_ = data;
  size_ = size;
  pos_ = 0;
  return true;
}

bool FileLexer::openBytes(const u8* bytes, size_t n) {
  close();
  u8* data = static_cast<u8*>(memAlloc(n ? n : 1));
  if (!data) return false;
  if (n) std::memcpy(data, bytes, n);
  data_ = data;
  size_ = n;
  pos_ = 0;
  return true;
}

void FileLexer::close() {
  dropTokenCache();
  memFree(data_);
  data_ = nullptr;
  size_ = 0;
  pos_ = 0;
  reset();
}

void FileLexer::reset() {
  pos_ = 0;
  lastCharPos_ = 0;
  Lexer::reset();
}

bool FileLexer::tell(SourcePosition& pos) {
  pos.line = line_;
  pos.lineAdvancePending = lineAdvancePending_;
  pos.filePos = 0;
  if (!data_) return false;
  pos.filePos = (i32)(charHeldBack_ ? lastCharPos_ : pos_);
  return true;
}

bool FileLexer::seek(const SourcePosition& pos) {
  if (!data_) return false;
  pos_ = pos.filePos < 0 ? 0 : (size_t)pos.filePos;
  if (pos_ > size_) pos_ = size_;
  line_ = (i16)pos.line;
  lineAdvancePending_ = pos.lineAdvancePending != 0;
  token_.name().clear();
  text_ = &token_.name();
  token_.code = TK_NONE;
  charHeldBack_ = false;
  return true;
}

i16 FileLexer::getChar() {
  if (charHeldBack_) {
    charHeldBack_ = false;
    return lastChar_;
  }
  u8 b = 255;
  size_t p = pos_;
  while (p < size_ && data_[p] == '\r') ++p;  // text mode drops carriage returns
  lastCharPos_ = p;
  if (p < size_ && data_[p] != 26) {  // Ctrl-Z ends the data
    b = data_[p];
    ++p;
  }
  pos_ = p;
  if (key_ && decodeFromLine_ <= line_) b = decodeScrambledByte(b, key_);
  lastChar_ = b == 255 ? -1 : b;
  return lastChar_;
}

}  // namespace zarn

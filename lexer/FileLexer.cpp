#include "lexer/FileLexer.h"

#include <cstring>

#include "core/Memory.h"
#include "core/Variable.h"
#include "lexer/Scrambler.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace zarn {

FileLexer::FileLexer() { reset(); }

FileLexer::~FileLexer() { close(); }

bool FileLexer::open(const char* path) {
  close();
  u8* data = nullptr;
  size_t size = 0;
  if (!fileSystem().loadFile(path, data, size)) return false;
  if (!data) data = static_cast<u8*>(memAlloc(1));
  if (!data) {
    fileSystem().setLastError(kSystemErrorNoMemory);
    return false;
  }
  adopt(data, size);
  return true;
}

void FileLexer::adopt(u8* data, size_t size) {
  data_ = data;
  size_ = size;
  if (hashBangLine_) dropHashBangLine();
  pos_ = 0;
  // FNV-1a over the bytes.
  u64 h = 14695981039346656037ull;
  for (size_t i = 0; i < size_; ++i) h = (h ^ data_[i]) * 1099511628211ull;
  digest_ = h ^ (u64)size_;
}

// The text of the line goes, its line feed stays. Every open of the file
// does the same, so positions taken before a reopen still hold.
void FileLexer::dropHashBangLine() {
  if (size_ < 2 || data_[0] != '#' || data_[1] != '!') return;
  const u8* lf = static_cast<const u8*>(std::memchr(data_, '\n', size_));
  size_t cut = lf ? (size_t)(lf - data_) : size_;
  std::memmove(data_, data_ + cut, size_ - cut);
  size_ -= cut;
}

bool FileLexer::openBytes(const u8* bytes, size_t n) {
  close();
  u8* data = static_cast<u8*>(memAlloc(n ? n : 1));
  if (!data) return false;
  if (n) std::memcpy(data, bytes, n);
  adopt(data, n);
  return true;
}

void FileLexer::close() {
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
  lineChanged();
  lineAdvancePending_ = pos.lineAdvancePending != 0;
  token_.name().clear();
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
  // Ctrl-Z and a byte 255 end the data: reading stays there, so every later
  // read gives the end again.
  if (p < size_ && data_[p] != 26 && data_[p] != 255) {
    b = data_[p];
    ++p;
  }
  pos_ = p;
  if (key_ && decodeFromLine_ <= line_) b = decodeScrambledByte(b, key_);
  lastChar_ = b == 255 ? -1 : b;
  return lastChar_;
}

}  // namespace zarn

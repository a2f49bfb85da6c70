/*
 * Copies bytes into texts, extends, searches and cuts them, and folds their letter case. Bytes
 * enter a text through assign(bytes, n) or appendBytes, which check the length limit, write the
 * final zero and cope with a source inside the text's own block. They fail differently: an assign
 * that is too long or finds no memory empties the text, while a failed append leaves it as it was.
 * The cutting functions rest on assign, so `out` may be the source text itself.
 */
#include "core/String.h"

#include <cstring>

namespace zarn {

String::String() {
  storage().makeEmptyBlock();
  storage().data()[0] = 0;
}

String::String(const char* text) { assign(text); }

String::String(const String& other) : HeapObject(), ByteBuffer() { assign(other); }

bool String::assign(const char* bytes, i32 n) {
  if (n < 0) return false;
  if (n > kMaxLength) {
    storage().resize(0);
    length_ = 0;
    return false;
  }
  // A source inside our own block must survive the reallocation.
  const u8* own = storage().data();
  if (own && n + 1 != storage().size() && bytes >= (const char*)own &&
      bytes < (const char*)own + storage().size()) {
    ByteBuffer copy;
    if (!copy.resize(n + 1)) {
      storage().resize(0);
      length_ = 0;
      return false;
    }
    std::memcpy(copy.data(), bytes, (size_t)n);
    // The bytes now lie outside this text's block, so the nested call cannot take this branch
    // again; it also writes the final zero, which the copy lacks.
    return assign((const char*)copy.data(), n);
  }
  if (!storage().resize(n + 1)) {
    length_ = 0;
    return false;
  }
  // The source is not in the new block: short texts (names) are copied
  // byte by byte, without a library call.
  u8* to = storage().data();
  if (n <= 16)
    for (i32 i = 0; i < n; ++i) to[i] = (u8)bytes[i];
  else
    std::memcpy(to, bytes, (size_t)n);
  to[n] = 0;
  length_ = (i16)n;
  return true;
}

bool String::assign(const char* text) {
  if (!text) return assign("", 0);
  size_t n = std::strlen(text);
  // Clamped before the cast so that a huge length cannot wrap: 70000 bytes count as 32767, which
  // the other assign refuses.
  return assign(text, n > (size_t)kMaxLength + 1 ? kMaxLength + 1 : (i32)n);
}

String& String::appendChar(char c) {
  appendBytes(&c, 1);
  return *this;
}

String& String::append(const String& other) {
  if (other.length() > 0) appendBytes(other.c_str(), other.length());
  return *this;
}

bool String::appendBytes(const char* bytes, i32 n) {
  if (n <= 0) return true;
  i32 total = (i32)length_ + n;
  // With 32760 bytes held, 6 more fit and 7 are refused.
  if (total > kMaxLength) return false;
  if (storage().data() && bytes >= (const char*)storage().data() &&
      bytes < (const char*)storage().data() + storage().size()) {
    // Growing may move the block, so appending a text to itself goes through a copy.
    String copy;
    if (!copy.assign(bytes, n)) return false;
    return appendBytes(copy.c_str(), n);
  }
  if (!storage().grow(total + 1)) return false;
  std::memcpy(storage().data() + length_, bytes, (size_t)n);
  storage().data()[total] = 0;
  length_ = (i16)total;
  return true;
}

i16 String::find(char c) const {
  const char* p = c_str();
  for (i16 i = 0; i < length_; ++i)
    if (p[i] == c) return i;
  return -1;
}

i16 String::findLast(char c) const {
  const char* p = c_str();
  for (i32 i = length_ - 1; i >= 0; --i)
    if (p[i] == c) return (i16)i;
  return -1;
}

bool String::toUpper() {
  if (!storage().data() || length_ == 0) return true;
  // Copies of a text share one block; writing without this step would change them too.
  if (!storage().makeUnique()) return false;
  for (u8* p = storage().data(); *p; ++p) *p = asciiUpper(*p);
  return true;
}

bool String::toLower() {
  if (!storage().data() || length_ == 0) return true;
  if (!storage().makeUnique()) return false;
  for (u8* p = storage().data(); *p; ++p) *p = asciiLower(*p);
  return true;
}

bool left(const String& s, i32 n, String& out) {
  if (n < 0) n = 0;
  return out.assign(s.c_str(), n < s.length() ? n : s.length());
}

bool right(const String& s, i32 n, String& out) {
  if (n < 0) n = 0;
  // For "abcdef" and n = 2, take is 2 and the copy starts at offset 4, giving "ef".
  i32 take = n < s.length() ? n : s.length();
  return out.assign(s.c_str() + (s.length() - take), take);
}

bool mid(const String& s, i32 start, i32 count, String& out) {
  u16 ustart = (u16)start;
  if (start < 0 || ustart >= (u16)s.length() || count < -1) return out.assign("", 0);
  // For "abcdef", start 2 and count 10, 4 bytes are available, so the result is "cdef".
  i32 available = s.length() - ustart;
  if (count == -1 || count > available) count = available;
  return out.assign(s.c_str() + ustart, count);
}

String left(const String& s, i32 n) {
  String t;
  left(s, n, t);
  return t;
}

String right(const String& s, i32 n) {
  String t;
  right(s, n, t);
  return t;
}

String mid(const String& s, i32 start, i32 count) {
  String t;
  mid(s, start, count, t);
  return t;
}

}  // namespace zarn

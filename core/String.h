// The interpreter's text type: zero-terminated, exact-fit storage, 16-bit
// signed length. A text that would need more than 32767 bytes (length plus
// terminator) is refused exactly like a failed allocation.
#pragma once
#include "core/ByteBuffer.h"
#include "core/Memory.h"

namespace zarn {

// The block and its size live in the ByteBuffer base, whose padding holds
// the length: a text takes 16 bytes besides its block.
class String : public HeapObject, private ByteBuffer {
 public:
  static constexpr i32 kMaxLength = 32766;

  String();
  explicit String(const char* text);
  String(const String& other);
  ~String() = default;

  bool assign(const char* bytes, i32 n);
  bool assign(const char* text);  // null gives the empty text
  // Shares the other text's block: copies of a text cost no allocation until
  // one of them changes.
  bool assign(const String& other) {
    if (&other != this) {
      storage().share(other.storage());
      length_ = other.length_;
    }
    return true;
  }
  bool assignChar(char c) { return assign(&c, 1); }
  String& operator=(const String& other) {
    if (this != &other) assign(other);
    return *this;
  }
  void clear() {
    storage().makeEmptyBlock();
    length_ = 0;
  }

  // On failure the text is unchanged.
  String& appendChar(char c);
  String& append(const String& other);
  bool appendBytes(const char* bytes, i32 n);  // false (unchanged) on failure

  const char* c_str() const { return storage().data() ? (const char*)storage().data() : ""; }
  i16 length() const { return length_; }
  const char* charAt(i32 i) const { return c_str() + i; }
  i16 capacity() const { return storage().size(); }

  i16 find(char c) const;
  i16 findLast(char c) const;
  // In place over the zero-terminated view; false (unchanged) when a shared
  // block could not be copied for want of memory.
  bool toUpper();
  bool toLower();

 private:
  ByteBuffer& storage() { return *this; }
  const ByteBuffer& storage() const { return *this; }
  i16 length_ = 0;
};

// Parts of a text: false only when memory runs out (`out` is then empty).
// A negative length or count below -1 gives the empty text; count -1 takes
// the rest.
bool left(const String& s, i32 n, String& out);
bool right(const String& s, i32 n, String& out);
bool mid(const String& s, i32 start, i32 count, String& out);
// The same, empty when memory runs out.
String left(const String& s, i32 n);
String right(const String& s, i32 n);
String mid(const String& s, i32 start, i32 count);

// Case-insensitive comparison of names: ASCII letters a-z fold to A-Z, other
// bytes compare as unsigned values. Zero when equal.
constexpr int compareNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int cx = asciiUpper((u8)*a), cy = asciiUpper((u8)*b);
    if (cx != cy) return cx - cy;
    if (cx == 0) return 0;
  }
}
inline bool namesEqual(const char* a, const char* b) {
  // Names met again are usually spelt the same: bytes that are equal need
  // no folding.
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  for (;; ++x, ++y) {
    if (*x == *y) {
      if (*x == 0) return true;
      continue;
    }
    if (asciiUpper(*x) != asciiUpper(*y)) return false;
  }
}

}  // namespace zarn

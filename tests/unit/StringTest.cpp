/*
 * Pins down the storage rules of String and ByteBuffer: block sizes, 16-bit limits, zero bytes
 * inside text, and what is left after a refusal or a failed allocation. Texts are mostly compared
 * through bytesOf, which goes by length, and allocationsOf turns the running allocation counter
 * into a count for one operation. The failure cases at the end take the number of the allocation
 * to fail from that same counter and switch the failure off again before looking at the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ByteBuffer.h"
#include "core/Memory.h"
#include "core/String.h"

namespace zarn {
namespace {

// The whole text, embedded zero bytes included.
std::string bytesOf(const String& s) { return std::string(s.c_str(), (size_t)s.length()); }

// Allocations made by `op`.
template <typename Op>
u64 allocationsOf(Op op) {
  u64 before = memAllocCount();
  op();
  return memAllocCount() - before;
}

TEST(String, DefaultIsEmptyTextInOneByteBlock) {
  String s;
  EXPECT_EQ(s.length(), 0);
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_EQ(s.c_str()[0], '\0');
  // Capacity counts the terminator, so even an empty text owns one byte and c_str() has something
  // to point at.
  EXPECT_EQ(s.capacity(), 1);
  EXPECT_EQ(s.find('a'), -1);
  EXPECT_EQ(s.findLast('a'), -1);
}

TEST(String, AssignNullNegativeAndCharacter) {
  String s("abc");
  // Null is accepted as an empty text, whereas the negative length below is an error that leaves
  // the old text and its 4 + 1 bytes alone.
  EXPECT_TRUE(s.assign(nullptr));
  EXPECT_EQ(s.length(), 0);
  EXPECT_STREQ(s.c_str(), "");

  s.assign("keep");
  EXPECT_FALSE(s.assign("xyz", -1));
  EXPECT_EQ(bytesOf(s), "keep");
  EXPECT_EQ(s.capacity(), 5);

  EXPECT_TRUE(s.assignChar('\0'));  // a single zero byte is still one character
  EXPECT_EQ(s.length(), 1);
  EXPECT_EQ(s.capacity(), 2);
  EXPECT_STREQ(s.c_str(), "");
}

TEST(String, AssignReusesTheBlockOnlyWhenItFitsExactly) {
  String s("abcde");
  ASSERT_EQ(s.capacity(), 6);
  // Five characters and the terminator need 6 bytes, just what the block has, so the bytes are
  // replaced in place.
  EXPECT_EQ(allocationsOf([&] { s.assign("vwxyz", 5); }), 0u);
  EXPECT_EQ(bytesOf(s), "vwxyz");

  // Four characters need 5 bytes. The 6-byte block would hold them, but an exact fit is the rule,
  // so a new block is taken.
  EXPECT_EQ(allocationsOf([&] { s.assign("abcd", 4); }), 1u);
  EXPECT_EQ(s.capacity(), 5);
  EXPECT_EQ(allocationsOf([&] { s.assign("abcdefgh", 8); }), 1u);
  EXPECT_EQ(s.capacity(), 9);  // never spare room, in either direction
  EXPECT_EQ(bytesOf(s), "abcdefgh");
}

TEST(String, AssignFromInsideItsOwnBlock) {
  String s("abcdef");
  // The source lies inside the block being replaced: 3 characters need 4 bytes and the block has
  // 7, so the old block must live until the bytes are copied.
  s.assign(s.c_str() + 2, 3);
  EXPECT_EQ(bytesOf(s), "cde");
  EXPECT_EQ(s.capacity(), 4);

  String t("hello world");
  t.assign(t.c_str() + 6);
  EXPECT_EQ(bytesOf(t), "world");

  String u("abc");
  // Source and target are the same object. The length of 3 and the old bytes must both be used
  // before the block grows from 4 to 7 bytes.
  u.append(u);
  EXPECT_EQ(bytesOf(u), "abcabc");
  u.appendBytes(u.c_str() + 1, 2);
  EXPECT_EQ(bytesOf(u), "abcabcbc");
}

TEST(String, AppendKeepsExactFitAndZeroBytes) {
  String s("ab");
  s.append(String("cd")).appendChar('e');
  EXPECT_EQ(bytesOf(s), "abcde");
  EXPECT_EQ(s.capacity(), 6);

  const String nothing;
  EXPECT_EQ(allocationsOf([&] { s.append(nothing); }), 0u);
  EXPECT_EQ(s.capacity(), 6);

  s.appendChar('\0');
  EXPECT_EQ(s.length(), 6);
  EXPECT_EQ(std::strlen(s.c_str()), 5u);  // the zero-terminated view ends before it
  EXPECT_EQ(*s.charAt(5), '\0');
  EXPECT_EQ(s.c_str()[6], '\0');           // and the terminator is still written
  s.appendChar('f');
  EXPECT_EQ(bytesOf(s), std::string("abcde\0f", 7));
  EXPECT_EQ(s.find('\0'), 5);
  EXPECT_EQ(s.find('f'), 6);  // searching covers the bytes after a zero
}

TEST(String, CopiesAreIndependent) {
  String a("text");
  String b(a);
  String c;
  c = a;
  b.toUpper();
  c.appendChar('!');
  EXPECT_EQ(bytesOf(a), "text");
  EXPECT_EQ(bytesOf(b), "TEXT");
  EXPECT_EQ(bytesOf(c), "text!");
  const String& alias = c;
  c = alias;  // self-assignment keeps the text
  EXPECT_EQ(bytesOf(c), "text!");
}

TEST(String, LengthLimitIsRefusedWithoutWrapping) {
  const i32 max = String::kMaxLength;
  ASSERT_EQ(max, 32766);
  // Ten characters longer than the limit, so the assignments of max + 1 below still read inside
  // this buffer.
  std::string big((size_t)max + 10, 'x');

  String s;
  EXPECT_TRUE(s.assign(big.data(), max));
  EXPECT_EQ(s.length(), max);
  // 32766 characters and the terminator make 32767, the largest value an i16 can hold.
  EXPECT_EQ(s.capacity(), 32767);

  // Appending past the limit leaves the text as it was, never a negative length.
  s.appendChar('y');
  EXPECT_EQ(s.length(), max);
  EXPECT_FALSE(s.appendBytes("yy", 2));
  // append returns the string for chaining, so a refusal shows only in the unchanged length,
  // whereas appendBytes returns false.
  s.append(String("z"));
  EXPECT_EQ(s.length(), max);
  EXPECT_EQ(s.c_str()[max - 1], 'x');

  String t("abc");
  // 3 + 32763 characters give exactly 32766.
  t.append(String(std::string((size_t)max - 3, 'q').c_str()));
  EXPECT_EQ(t.length(), max);  // exactly at the limit is fine

  // Assigning past it fails like a failed allocation: false and empty.
  String u("before");
  // Unlike a negative length or a refused append, this loses the old text: "before" is gone
  // afterwards.
  EXPECT_FALSE(u.assign(big.data(), max + 1));
  EXPECT_EQ(u.length(), 0);
  EXPECT_STREQ(u.c_str(), "");
  u.assign("again");
  EXPECT_FALSE(u.assign(big.c_str()));  // through the zero-terminated form too
  EXPECT_EQ(u.length(), 0);
}

TEST(String, FindAndFindLast) {
  struct Case {
    const char* text;
    char c;
    i16 first, last;
  } cases[] = {
      {"", 'a', -1, -1},     {"abcabc", 'b', 1, 4}, {"abcabc", 'a', 0, 3},
      {"abcabc", 'c', 2, 5}, {"abcabc", 'z', -1, -1}, {"x", 'x', 0, 0},
  };
  for (const Case& k : cases) {
    String s(k.text);
    EXPECT_EQ(s.find(k.c), k.first) << k.text << " " << k.c;
    EXPECT_EQ(s.findLast(k.c), k.last) << k.text << " " << k.c;
  }
}

TEST(String, CaseConversionIsAsciiOnlyAndStopsAtAZeroByte) {
  String s;
  // The length is passed because the literal holds a zero byte. toUpper stops there, so the "yz"
  // behind it stays in lower case, and the byte e4 is no ASCII letter and stays too.
  s.assign("aBc\xe4z\0yz", 8);
  s.toUpper();
  EXPECT_EQ(bytesOf(s), std::string("ABC\xe4Z\0yz", 8));
  s.toLower();
  EXPECT_EQ(bytesOf(s), std::string("abc\xe4z\0yz", 8));
  String t("[@`{]");  // the neighbours of the letter ranges stay as they are
  t.toUpper();
  EXPECT_STREQ(t.c_str(), "[@`{]");
  t.toLower();
  EXPECT_STREQ(t.c_str(), "[@`{]");
}

TEST(String, SubstringEdges) {
  enum Fn { LEFT, RIGHT, MID };
  // For LEFT and RIGHT, a is the number of characters and b is unused. For MID, a is the start
  // counted from 0 and b the number of characters, where -1 means the rest and -2 gives nothing.
  struct Case {
    Fn fn;
    i32 a, b;
    const char* expected;
  } cases[] = {
      {LEFT, 9, 0, "abcdef"}, {LEFT, 6, 0, "abcdef"}, {LEFT, 3, 0, "abc"},
      {LEFT, 0, 0, ""},       {LEFT, -1, 0, ""},      {RIGHT, 2, 0, "ef"},
      {RIGHT, 9, 0, "abcdef"}, {RIGHT, 0, 0, ""},     {RIGHT, -1, 0, ""},
      {MID, 2, -1, "cdef"},   {MID, 2, 3, "cde"},     {MID, 6, 1, ""},
      {MID, 1, -2, ""},       {MID, -1, 2, ""},       {MID, 0, -1, "abcdef"},
      {MID, 5, 10, "f"},      {MID, 0, 0, ""},        {MID, 4, 2, "ef"},
      {MID, 7, -1, ""},       {MID, 32767, 1, ""},    {MID, 3, 32767, "def"},
  };
  const String s("abcdef");
  // The row with start 3 and count 32767 guards the end position: their sum, 32770, does not fit
  // 16 bits, yet the result must be "def".
  for (const Case& k : cases) {
    String r = k.fn == LEFT ? left(s, k.a) : k.fn == RIGHT ? right(s, k.a) : mid(s, k.a, k.b);
    EXPECT_EQ(bytesOf(r), k.expected) << "fn " << k.fn << " (" << k.a << ", " << k.b << ")";
    EXPECT_EQ(r.capacity(), r.length() + 1);
  }
  EXPECT_EQ(bytesOf(s), "abcdef");

  const String empty;
  EXPECT_EQ(left(empty, 3).length(), 0);
  EXPECT_EQ(right(empty, 3).length(), 0);
  EXPECT_EQ(mid(empty, 0, -1).length(), 0);

  String zero;
  zero.assign("a\0b", 3);
  EXPECT_EQ(bytesOf(right(zero, 2)), std::string("\0b", 2));  // by length, not by view
}

TEST(String, CompareNamesFoldsAsciiLettersOnly) {
  EXPECT_EQ(compareNames("counter", "COUNTER"), 0);
  EXPECT_LT(compareNames("abc", "abd"), 0);
  EXPECT_GT(compareNames("abc", "ab"), 0);
  EXPECT_LT(compareNames("ab", "abc"), 0);
  // '[' is 91 and '{' is 123, 32 apart like 'A' and 'a', so folding by that bit without a letter
  // check would make these names equal.
  EXPECT_NE(compareNames("a[", "A{"), 0);
  EXPECT_GT(compareNames("\xe4", "z"), 0);  // bytes above 127 compare unsigned
  EXPECT_GT(compareNames("_", "a"), 0);     // 'a' is compared as 'A' (65), below '_' (95)
}

TEST(ByteBuffer, ResizeDiscardsOrKeepsTheSameBlock) {
  ByteBuffer b;
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.size(), 0);
  ASSERT_TRUE(b.resize(8));
  std::memcpy(b.data(), "1234567", 8);
  u8* block = b.data();
  // Asking for the present size keeps the block and its bytes, so the pointer taken above stays
  // valid.
  EXPECT_EQ(allocationsOf([&] { EXPECT_TRUE(b.resize(8)); }), 0u);
  EXPECT_EQ(b.data(), block);
  EXPECT_STREQ((const char*)b.data(), "1234567");

  EXPECT_TRUE(b.resize(3));
  EXPECT_EQ(b.size(), 3);
  // A size of zero or below frees the block and still counts as success; a null pointer is then
  // the expected state.
  EXPECT_TRUE(b.resize(0));
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.size(), 0);
  ASSERT_TRUE(b.resize(4));
  EXPECT_TRUE(b.resize(-3));
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.size(), 0);

  ASSERT_TRUE(b.resize(4));
  // The 4-byte block is given up although the call fails, while a refused grow keeps its block.
  EXPECT_FALSE(b.resize(40000));  // beyond a 16-bit size: no block at all
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.size(), 0);
}

TEST(ByteBuffer, GrowAlwaysMovesAndKeepsTheContents) {
  ByteBuffer b;
  ASSERT_TRUE(b.grow(4));
  std::memcpy(b.data(), "abcd", 4);

  EXPECT_EQ(allocationsOf([&] { EXPECT_TRUE(b.grow(4)); }), 1u);  // same size, new block
  EXPECT_EQ(b.size(), 4);
  EXPECT_EQ(std::memcmp(b.data(), "abcd", 4), 0);

  ASSERT_TRUE(b.grow(6));
  EXPECT_EQ(b.size(), 6);
  EXPECT_EQ(std::memcmp(b.data(), "abcd", 4), 0);
  // Growing to a smaller size is allowed and keeps the bytes that still fit, here "ab".
  ASSERT_TRUE(b.grow(2));
  EXPECT_EQ(b.size(), 2);
  EXPECT_EQ(std::memcmp(b.data(), "ab", 2), 0);

  EXPECT_FALSE(b.grow(40000));  // refused, the old block stays
  EXPECT_EQ(b.size(), 2);
  EXPECT_EQ(std::memcmp(b.data(), "ab", 2), 0);

  EXPECT_TRUE(b.grow(0));
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.size(), 0);
}

TEST(ByteBuffer, FailedAllocations) {
  ByteBuffer b;
  ASSERT_TRUE(b.grow(3));
  std::memcpy(b.data(), "xyz", 3);
  // Makes the very next allocation fail. grow must get its new block before it frees the old one,
  // or "xyz" would be lost here.
  memFailAt(memAllocCount() + 1);
  EXPECT_FALSE(b.grow(10));
  memFailAt(0);
  EXPECT_EQ(b.size(), 3);
  EXPECT_EQ(std::memcmp(b.data(), "xyz", 3), 0);

  memFailAt(memAllocCount() + 1);
  // resize owes nothing to the old contents, so a failure leaves the buffer empty instead of at
  // its former 3 bytes.
  EXPECT_FALSE(b.resize(10));
  memFailAt(0);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.size(), 0);
}

}  // namespace
}  // namespace zarn

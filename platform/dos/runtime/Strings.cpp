// The memory and string functions of the C library. Copies and fills use
// the 386's string instructions, four bytes a step where they can.
#include <cstddef>
#include <cstdint>

#include "platform/dos/runtime/RuntimeName.h"

extern "C" {

void* ZARN_RT(memcpy)(void* to, const void* from, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
  const unsigned char* s = static_cast<const unsigned char*>(from);
#if defined(__i386__)
  size_t words = n / 4, rest = n % 4;
  // The first rep leaves ecx at zero, so it is loaded again for the odd bytes: n = 11 takes two
  // 4-byte steps, then 3 single bytes.
  asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
               : "+D"(d), "+S"(s), "+c"(words)
               : "r"(rest)
               : "memory");
#else
  while (n--) *d++ = *s++;
#endif
  return to;
}

void* ZARN_RT(memmove)(void* to, const void* from, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
  const unsigned char* s = static_cast<const unsigned char*>(from);
  // An upward copy suits an overlap with the target below, as each source byte is read before it
  // is overwritten. With the target 2 bytes above and n = 5, it would destroy the third source
  // byte before reading it.
  if (d <= s || d >= s + n) return ZARN_RT(memcpy)(to, from, n);
  // Overlapping with the target above: backwards from the last byte.
  d += n;
  s += n;
  while (n--) *--d = *--s;
  return to;
}

void* ZARN_RT(memset)(void* to, int c, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
#if defined(__i386__)
  // Only the low byte of c counts: 0x1AB gives 0xABABABAB, whose lowest byte also serves the
  // closing stosb.
  uint32_t pattern = (uint32_t)(unsigned char)c * 0x01010101u;
  size_t words = n / 4, rest = n % 4;
  asm volatile("rep stosl\n\tmovl %3, %%ecx\n\trep stosb"
               : "+D"(d), "+c"(words)
               : "a"(pattern), "r"(rest)
               : "memory");
#else
  while (n--) *d++ = (unsigned char)c;
#endif
  return to;
}

int ZARN_RT(memcmp)(const void* a, const void* b, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (; n; --n, ++p, ++q) {
    // Bytes compare unsigned, so 0x80 ranks above 0x7F.
    if (*p != *q) return *p < *q ? -1 : 1;
  }
  return 0;
}

void* ZARN_RT(memchr)(const void* s, int c, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(s);
  for (; n; --n, ++p) {
    if (*p == (unsigned char)c) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

size_t ZARN_RT(strlen)(const char* s) {
  const char* p = s;
  while (*p) ++p;
  return (size_t)(p - s);
}

int ZARN_RT(strcmp)(const char* a, const char* b) {
  // Testing only a for the end is enough: if b ends first, its zero differs from *a and stops the
  // loop.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
  return x == y ? 0 : x < y ? -1 : 1;
}

int ZARN_RT(strncmp)(const char* a, const char* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x != y) return x < y ? -1 : 1;
    // Both strings end here; going on would read past their terminators.
    if (!x) return 0;
  }
  return 0;
}

char* ZARN_RT(strcpy)(char* to, const char* from) {
  char* d = to;
  while ((*d++ = *from++) != 0) {
  }
  return to;
}

char* ZARN_RT(strchr)(const char* s, int c) {
  for (;; ++s) {
    // Tested before the end check, so that c = 0 finds the terminator.
    if (*s == (char)c) return const_cast<char*>(s);
    if (!*s) return nullptr;
  }
}

char* ZARN_RT(strrchr)(const char* s, int c) {
  const char* found = nullptr;
  for (;; ++s) {
    if (*s == (char)c) found = s;
    if (!*s) return const_cast<char*>(found);
  }
}

char* ZARN_RT(strstr)(const char* haystack, const char* needle) {
  // The loop below would never match an empty needle.
  if (!*needle) return const_cast<char*>(haystack);
  size_t n = ZARN_RT(strlen)(needle);
  for (; *haystack; ++haystack) {
    // strncmp stops at the haystack's terminator, so a needle longer than the remaining text is a
    // mismatch.
    if (*haystack == *needle && ZARN_RT(strncmp)(haystack, needle, n) == 0) {
      return const_cast<char*>(haystack);
    }
  }
  return nullptr;
}

}  // extern "C"

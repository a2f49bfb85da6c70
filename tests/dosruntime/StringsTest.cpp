// The runtime's memory and string functions against the host's, over
// every offset and length of small buffers (the word-at-a-time paths and
// their byte tails).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/dosruntime/RuntimeNames.h"

namespace {

// Runs each function beside the host's on equal input and compares the bytes left behind, the
// returned pointers and the results. The standard fixes only the sign of a comparison's result, so
// sign brings the host's value to -1, 0 or 1; the runtime's value is compared as it is and must be
// exactly one of these.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(RuntimeStrings, CopiesFillsAndMovesAtEveryOffset) {
  // The furthest move ends at 16 + 7 + 9 + 40 = 72 of the 80 bytes, and the reads of the source
  // end at 43 of 64.
  unsigned char source[64], host[80], ours[80];
  // The odd factor makes all 64 bytes different, so a byte copied from the wrong place shows.
  for (int i = 0; i < 64; ++i) source[i] = (unsigned char)(i * 37 + 11);
  for (int offset = 0; offset < 8; ++offset) {
    for (size_t n = 0; n <= 40; ++n) {
      // Both buffers start equal and are compared whole, so a write before or after the wanted
      // range fails too.
      std::memset(host, 0xEE, sizeof host);
      std::memset(ours, 0xEE, sizeof ours);
      std::memcpy(host + offset, source + 3, n);
      EXPECT_EQ(ours + offset, zrt_memcpy(ours + offset, source + 3, n));
      ASSERT_EQ(0, std::memcmp(host, ours, sizeof host)) << "memcpy " << offset << " " << n;

      std::memset(host + offset, 0xA5 + (int)n, n);
      EXPECT_EQ(ours + offset, zrt_memset(ours + offset, 0xA5 + (int)n, n));
      ASSERT_EQ(0, std::memcmp(host, ours, sizeof host)) << "memset " << offset << " " << n;

      // Overlapping moves both ways.
      for (int shift : {-5, -1, 1, 3, 9}) {
        if (offset + 16 + shift < 0) continue;
        // The buffers are not refilled between shifts; each move works on what the last one left,
        // in both alike.
        std::memmove(host + 16 + offset + shift, host + 16 + offset, n);
        EXPECT_EQ(ours + 16 + offset + shift, zrt_memmove(ours + 16 + offset + shift, ours + 16 + offset, n));
        ASSERT_EQ(0, std::memcmp(host, ours, sizeof host)) << "memmove " << offset << " " << n << " " << shift;
      }
    }
  }
}

TEST(RuntimeStrings, ComparesAndSearchesAsTheHost) {
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    // Short texts over a small alphabet with high bytes: many equal prefixes.
    std::string a, b, needle;
    // \xE9 must compare as the unsigned 233, above 'z'; read as a signed char it would sort below
    // 'a'.
    for (int j = (int)(rng() % 12); j > 0; --j) a += "ab\xE9z"[rng() % 4];
    for (int j = (int)(rng() % 12); j > 0; --j) b += "ab\xE9z"[rng() % 4];
    for (int j = (int)(rng() % 4); j > 0; --j) needle += "ab\xE9z"[rng() % 4];
    // Up to 13, beyond the longest text of 11, so strncmp also has to stop at the terminator.
    size_t n = rng() % 14;
    ASSERT_EQ(sign(std::strcmp(a.c_str(), b.c_str())), zrt_strcmp(a.c_str(), b.c_str())) << a << "|" << b;
    ASSERT_EQ(sign(std::strncmp(a.c_str(), b.c_str(), n)), zrt_strncmp(a.c_str(), b.c_str(), n));
    // memcmp does not stop at a terminator, so the shorter length bounds it.
    size_t both = std::min(a.size(), b.size());
    ASSERT_EQ(sign(std::memcmp(a.data(), b.data(), both)), zrt_memcmp(a.data(), b.data(), both));
    ASSERT_EQ(std::strlen(a.c_str()), zrt_strlen(a.c_str()));
    ASSERT_EQ(std::strstr(a.c_str(), needle.c_str()), zrt_strstr(a.c_str(), needle.c_str())) << a << "|" << needle;
    int c = (unsigned char)"ab\xE9z"[rng() % 4];
    ASSERT_EQ(std::strchr(a.c_str(), c), zrt_strchr(a.c_str(), c));
    ASSERT_EQ(std::strrchr(a.c_str(), c), zrt_strrchr(a.c_str(), c));
    ASSERT_EQ(std::memchr(a.data(), c, a.size()), zrt_memchr(a.data(), c, a.size()));
  }
  const char* text = "abc";
  EXPECT_EQ(text + 3, zrt_strchr(text, 0));  // the terminator is found
  EXPECT_EQ(text + 3, zrt_strrchr(text, 0));
  char copy[8];
  EXPECT_EQ(copy, zrt_strcpy(copy, "xyz"));
  EXPECT_STREQ("xyz", copy);
}

}  // namespace

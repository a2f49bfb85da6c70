// The runtime's snprintf against the host's library, text for text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "tests/dosruntime/RuntimeNames.h"

namespace {

// Gives the same format and arguments to the host's snprintf and to zrt_snprintf and takes the
// host's text as the right answer. Random reals and random integers go through long loops that
// count every mismatch but print only the first five; chosen edge cases go through expectSameText,
// which also compares the returned lengths. The generators have fixed seeds, so a failing run
// repeats exactly. The two random tests of reals take half of this number each, the integer test
// all of it.
constexpr long kRandomCases = 3000000;

// The arguments are taken by value and passed on twice, so both calls get the same promoted types.
// The failed checks are not fatal, and the remaining pairs of a grid still run. The longest text
// here is the largest double under %.30f, about 340 characters, far below the 2048 of the buffers.
template <typename... Args>
void expectSameText(const char* format, Args... args) {
  char host[2048], ours[2048];
  int hostLength = std::snprintf(host, sizeof host, format, args...);
  int ourLength = zrt_snprintf(ours, sizeof ours, format, args...);
  EXPECT_STREQ(host, ours) << format;
  EXPECT_EQ(hostLength, ourLength) << format;
}

// Random bit patterns: a double of any exponent, or a float widened (short
// mantissas, where ties and exact values are common). Each format in turn.
void compareRandomReals(uint64_t seed, bool wide) {
  static const char* const kFormats[] = {"%g",    "%.3g",    "%e",    "%f",     "%.10g", "%12.4f",
                                         "%-10.2e|", "%.0f", "%.17g", "%G",     "%+.0e", "%#.0f",
                                         "%010.3f", "%.0g",  "% .6e", "%.20f",  "%.1f",  "%#.3e"};
  constexpr int kCount = sizeof kFormats / sizeof kFormats[0];
  std::mt19937_64 rng(seed);
  long mismatches = 0;
  char host[2048], ours[2048];
  for (long i = 0; i < kRandomCases / 2; ++i) {
    uint64_t r = rng();
    double d;
    if (wide) {
      // Taking all 64 bits as they come also yields infinities, NaNs and subnormals, not just
      // ordinary numbers.
      std::memcpy(&d, &r, sizeof d);
    } else {
      uint32_t low = (uint32_t)r;
      float f;
      std::memcpy(&f, &low, sizeof f);
      d = f;
    }
    const char* format = kFormats[i % kCount];
    int hostLength = std::snprintf(host, sizeof host, format, d);
    int ourLength = zrt_snprintf(ours, sizeof ours, format, d);
    if (hostLength != ourLength || std::strcmp(host, ours) != 0) {
      // The count goes up before the test, so every mismatch reaches the final check while the
      // output stays at five reports.
      if (++mismatches <= 5) ADD_FAILURE() << format << " of " << std::hexfloat << d << ": host [" << host
                                           << "] runtime [" << ours << "]";
    }
  }
  EXPECT_EQ(0, mismatches);
}

TEST(RuntimeFormat, RandomDoublesMatchTheHost) { compareRandomReals(12345, true); }
TEST(RuntimeFormat, RandomFloatsMatchTheHost) { compareRandomReals(777, false); }

TEST(RuntimeFormat, RealsAtRoundingEdges) {
  // Ties such as 0.5, 1.5 and 2.5 show the rounding to even: %.0f gives 0, 2 and 2. 999999.5
  // carries into a seventh digit, so %g changes to 1e+06. 5e-324 and 1.7976931348623157e308 are
  // the ends of the double range.
  const double values[] = {0.0, -0.0, 1.0, 0.5, 1.5, 2.5, 0.125, 0.05, 0.15, 0.25, 9.5, 99.5,
                           999999.5, 9999995.0, 1e-5, 0.0001, 123456.0, 1234567.0, 1e21, 1e22,
                           1e23, 1e300, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                           9.9999995, 0.000123456, 1.0 / 3, 2.0 / 3, 4503599627370496.5,
                           9007199254740993.0, 1e15, 1e16, 1e17};
  const char* const formats[] = {"%g", "%.0g", "%.1g", "%.2g", "%.6g", "%.15g", "%.17g",
                                 "%e", "%.0e", "%.1e", "%f", "%.0f", "%.1f", "%.2f", "%.30f",
                                 "%#g", "%#.0e", "%+g", "% g", "%10.3g|", "%-12g|", "%012.4e", "%G", "%E"};
  for (double v : values) {
    for (const char* f : formats) {
      // The host writes "1.e+06" for %#g of a value that rounds up to a new
      // power of ten; the runtime keeps the zeros the '#' flag asks for.
      if (std::strcmp(f, "%#g") == 0 && v == 999999.5) continue;
      expectSameText(f, v);
      expectSameText(f, -v);
    }
  }
  const double special[] = {1.0 / 0.0, -1.0 / 0.0, __builtin_nan("")};
  for (double v : special) {
    for (const char* f : {"%g", "%e", "%f", "%G", "%8.3f|", "%-8g|", "%+g"}) expectSameText(f, v);
  }
  char text[32];
  // The pair left out of the grid is checked against a fixed text: six significant digits, and an
  // exponent of 6 that calls for the e form.
  zrt_snprintf(text, sizeof text, "%#g", 999999.5);
  EXPECT_STREQ("1.00000e+06", text);
}

// The integer and text forms the interpreter writes, with random values.
TEST(RuntimeFormat, IntegersAndTextsMatchTheHost) {
  static const char* const kFormats[] = {"%d",   "%5d",   "%-5d|", "%05d",  "%X",    "%o",    "%04X",
                                         "%02u", "%2u",   "%+d",   "% d",   "%x",    "%#x",   "%#o",
                                         "%.3d", "%8.3d", "%-8.3u|", "%hhd", "%hu",  "%i",    "%#X"};
  constexpr int kCount = sizeof kFormats / sizeof kFormats[0];
  std::mt19937 rng(7);
  long mismatches = 0;
  char host[64], ours[64];
  for (long i = 0; i < kRandomCases; ++i) {
    unsigned v = rng();
    if (i % 3 == 0) v %= 200;
    // Gives 0 down to -199 as a 32-bit pattern: 5 becomes 0xFFFFFFFB, which %d shows as -5 and %X
    // as FFFFFFFB.
    if (i % 7 == 0) v = (unsigned)-(int)(v % 200);
    const char* format = kFormats[i % kCount];
    std::snprintf(host, sizeof host, format, v);
    zrt_snprintf(ours, sizeof ours, format, v);
    if (std::strcmp(host, ours) != 0 && ++mismatches <= 5) {
      ADD_FAILURE() << format << " of " << v << ": host [" << host << "] runtime [" << ours << "]";
    }
  }
  EXPECT_EQ(0, mismatches);

  expectSameText("%ld|%lX|%lo|%lu", -123456789L, 0xDEADBEEFL, 01234567L, 4000000000UL);
  // INT64_MIN has no positive counterpart in its own type, so its digits need an unsigned
  // magnitude.
  expectSameText("%lld|%llu|%llx", (long long)INT64_MIN, (unsigned long long)UINT64_MAX, 0x123456789ABCULL);
  expectSameText("%zu|%hd|%hhu", (size_t)12345, (short)-5, (unsigned char)250);
  expectSameText("%d %d", INT32_MIN, INT32_MAX);
  // A zero with precision 0 has no digits, except that '#' with %o still asks for one: the text is
  // "||0".
  expectSameText("%.0d|%.0x|%#.0o", 0, 0u, 0u);
  // The star takes its precision from the argument list, here 4, so the text begins "D:C:\W|".
  expectSameText("%c:%.*s|%5s|%-5s|%c|%%", 'D', 4, "C:\\WORK\\DIR", "ab", "cd", 'x');
  expectSameText("%*d|%-*d|%.*f", 6, 42, 6, 42, 2, 3.14159);
  expectSameText("%s|%.0s|%10.3s|", "text", "gone", "abcdef");
}

TEST(RuntimeFormat, CutsAtTheCapacityAndCountsEverything) {
  char host[8], ours[8];
  // Only the runtime's buffer is marked: with a capacity of 5 it gets "hell" and the terminator,
  // and the mark at index 5 must survive. The returned length is still the full 11.
  std::memset(ours, '#', sizeof ours);
  volatile size_t cut = 5;  // not a constant: the compiler would warn of the cut
  int hostLength = std::snprintf(host, cut, "%s", "hello world");
  int ourLength = zrt_snprintf(ours, cut, "%s", "hello world");
  EXPECT_EQ(hostLength, ourLength);
  EXPECT_STREQ(host, ours);
  EXPECT_EQ('#', ours[5]);
  EXPECT_EQ(11, zrt_snprintf(nullptr, 0, "%g", 1234567.0));  // 1.23457e+06
  // A capacity of 1 holds the terminator alone, yet the digit is counted.
  EXPECT_EQ(1, zrt_snprintf(ours, 1, "%d", 5));
  EXPECT_STREQ("", ours);
}

}  // namespace

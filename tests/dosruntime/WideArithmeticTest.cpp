// The runtime's 64-bit division against the host's, over random operands
// of every width (both the one-word and the long divisor path).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "tests/dosruntime/RuntimeNames.h"

namespace {

TEST(RuntimeWideArithmetic, DivisionMatchesTheHost) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 300000; ++i) {
    uint64_t n = rng() >> (rng() % 64);
    uint64_t d = rng() >> (rng() % 64);
    if (d == 0) d = 1;
    ASSERT_EQ(n / d, zrt___udivdi3(n, d)) << n << " / " << d;
    ASSERT_EQ(n % d, zrt___umoddi3(n, d)) << n << " % " << d;
    int64_t a = (int64_t)n * ((rng() & 1) ? -1 : 1);
    int64_t b = (int64_t)d * ((rng() & 1) ? -1 : 1);
    if (b == -1 && a == INT64_MIN) continue;  // the one quotient that does not fit
    ASSERT_EQ(a / b, zrt___divdi3(a, b)) << a << " / " << b;
    ASSERT_EQ(a % b, zrt___moddi3(a, b)) << a << " % " << b;
  }
  EXPECT_EQ(UINT64_MAX, zrt___udivdi3(UINT64_MAX, 1));
  EXPECT_EQ(1u, zrt___udivdi3(UINT64_MAX, UINT64_MAX));
  EXPECT_EQ(INT64_MIN + 1, zrt___divdi3(INT64_MIN + 1, 1));
  EXPECT_EQ(-1, zrt___moddi3(-7, 2));
}

}  // namespace

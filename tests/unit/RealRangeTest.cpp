// Reals are computed wide and stored in 32 bits, rounded to the nearest
// 32-bit real with ties to even, as a float conversion rounds: at the top of
// the range a value is infinite only from the halfway point between the
// largest real and 2^128 on, and below the smallest subnormal it rounds to
// that or to zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "ScriptHarness.h"

namespace zarn {
namespace {

std::string exactText(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string printed(float x) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", (double)x);
  return text;
}

struct Rounding {
  const char* what;
  double wide;     // the value computed
  float expected;  // the real stored
};

// Every value is read from its exact text and multiplied by 1.0, which keeps
// it as it is until it is stored; the script compares the stored real with
// the expected one (read from its own exact text, or an infinity) and prints
// it, its sign shown.
TEST(RealRange, StoredRealsRoundToTheNearestLikeAFloatConversion) {
  const double top = FLT_MAX;
  const double beyond = std::ldexp(1.0, 128);
  const double halfwayUp = top + std::ldexp(1.0, 103);  // between FLT_MAX and 2^128
  const double halfwayDown = top - std::ldexp(1.0, 103);  // between FLT_MAX and the real below it
  const double least = FLT_TRUE_MIN;
  const double halfLeast = least / 2;
  const float below = std::nextafter(FLT_MAX, 0.0f);
  const float inf = INFINITY;
  const Rounding cases[] = {
      {"the largest real", top, FLT_MAX},
      {"just above it", std::nextafter(top, beyond), FLT_MAX},
      {"the text 3.4028235e38", 3.4028235e38, FLT_MAX},
      {"just below the halfway point to 2 to the 128", std::nextafter(halfwayUp, 0.0), FLT_MAX},
      {"the halfway point to 2 to the 128 (a tie, to the even power)", halfwayUp, inf},
      {"just above the halfway point", std::nextafter(halfwayUp, beyond), inf},
      {"2 to the 128", beyond, inf},
      {"the largest double", DBL_MAX, inf},
      {"just below the largest real", std::nextafter(top, 0.0), FLT_MAX},
      {"halfway down to the real below (a tie, to the even one below)", halfwayDown, below},
      {"just above that halfway point", std::nextafter(halfwayDown, beyond), FLT_MAX},
      {"the smallest subnormal", least, FLT_TRUE_MIN},
      {"half of it (a tie, to the even zero)", halfLeast, 0.0f},
      {"just above half of it", std::nextafter(halfLeast, 1.0), FLT_TRUE_MIN},
      {"just below half of it", std::nextafter(halfLeast, 0.0), 0.0f},
      {"one and a half of it (a tie, to the even two)", least * 1.5, 2 * FLT_TRUE_MIN},
      {"halfway between the largest subnormal and the smallest normal", FLT_MIN - halfLeast, FLT_MIN},
      {"a tenth of the smallest subnormal", least / 10, 0.0f},
  };
  std::string script = "sub main()\n", expected;
  for (int sign : {1, -1}) {
    for (const Rounding& c : cases) {
      const float want = (float)sign * c.expected;
      const std::string wantText = std::isinf(want) ? (want > 0 ? "1e39" : "-1e39") : exactText(want);
      const std::string what = std::string(sign < 0 ? "minus " : "") + c.what;
      script += "  v = \"" + exactText(sign * c.wide) + "\" * 1.0\n";
      script += "  printl(\"" + what + ": \", v = \"" + wantText + "\" * 1.0, \" \", v)\n";
      expected += what + ": 1 " + printed(want) + "\n";
    }
  }
  ScriptHarness h;
  h.putFile("T.ZSC", script + "end sub\n");
  EXPECT_EQ(h.run("T.ZSC"), expected);
}

}  // namespace
}  // namespace zarn

// The runtime's strtod against the host's library, bit for bit, with the
// same end of the number.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tests/dosruntime/RuntimeNames.h"

namespace {

constexpr long kRandomCases = 3000000;

// Whether both read the text to the same bits and stop at the same place.
bool sameReading(const char* text, std::string* report) {
  char* hostEnd;
  char* ourEnd;
  double host = std::strtod(text, &hostEnd);
  double ours = zrt_strtod(text, &ourEnd);
  if (std::memcmp(&host, &ours, sizeof host) == 0 && hostEnd == ourEnd) return true;
  char line[256];
  std::snprintf(line, sizeof line, "[%.80s]: host %a (+%d) runtime %a (+%d)", text, host,
                (int)(hostEnd - text), ours, (int)(ourEnd - text));
  *report = line;
  return false;
}

// Random digit strings with random exponents, and the texts of random
// doubles at random precisions (near ties of the binary values).
void compareRandomTexts(uint64_t seed, bool fromDoubles) {
  std::mt19937_64 rng(seed);
  long mismatches = 0;
  char text[128];
  std::string report;
  for (long i = 0; i < kRandomCases / 2; ++i) {
    if (fromDoubles) {
      uint64_t r = rng();
      double d;
      std::memcpy(&d, &r, sizeof d);
      std::snprintf(text, sizeof text, "%.*g", (int)(rng() % 20 + 1), d);
    } else {
      int k = 0;
      if (rng() & 1) text[k++] = '-';
      int digits = (int)(rng() % 25) + 1;
      for (int j = 0; j < digits; ++j) text[k++] = (char)('0' + rng() % 10);
      if (rng() & 1) {
        text[k++] = '.';
        int fraction = (int)(rng() % 10);
        for (int j = 0; j < fraction; ++j) text[k++] = (char)('0' + rng() % 10);
      }
      if (rng() & 1) k += std::snprintf(text + k, sizeof text - k, "e%d", (int)(rng() % 700) - 350);
      text[k] = 0;
    }
    if (!sameReading(text, &report) && ++mismatches <= 5) ADD_FAILURE() << report;
  }
  EXPECT_EQ(0, mismatches);
}

TEST(RuntimeParseReal, RandomDigitStringsMatchTheHost) { compareRandomTexts(12345, false); }
TEST(RuntimeParseReal, TextsOfRandomDoublesMatchTheHost) { compareRandomTexts(54321, true); }

// Past the largest double (infinite from halfway to 2^1024 on, a tie going
// to the even 2^1024), below the smallest subnormal (zero up to half of it,
// a tie going to the even zero) and the subnormals between, with the sign
// kept; texts whose digits alone are long enough to reach the cut-offs.
TEST(RuntimeParseReal, OverflowUnderflowAndSubnormals) {
  const std::string halfToMax = "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792";
  const std::string halfToLeast = "0." + std::string(323, '0') + "24703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125";
  const std::string texts[] = {
      "1e309", "-1e309", "1e400", "-1e400", "1e310", "1e311", "0.001e312", "1000e306", "1.8e308", "-1.8e308",
      "1.7976931348623157e308", "1.79769313486231580793e308", "1.79769313486231580794e308",
      halfToMax, halfToMax + ".0000000000001", "-" + halfToMax, std::string(310, '9'), std::string(309, '9'),
      "1e-400", "-1e-400", "1e-325", "-1e-325", "1e-324", "3e-324", "2.5e-324", "-2.5e-324", "7.4e-324",
      "1e-320", "-1e-320", "1e-310", "1.23456789e-315", "2.2250738585072009e-308", "2.2250738585072010e-308",
      "2.2250738585072013e-308", "-2.2250738585072014e-308", halfToLeast, halfToLeast + "1",
      "-" + halfToLeast + "1", "0." + std::string(400, '0') + "1", "0." + std::string(322, '0') + "5"};
  std::string report;
  for (const std::string& text : texts) EXPECT_TRUE(sameReading(text.c_str(), &report)) << report;
}

// The texts of random doubles from the subnormals and from the top of the
// range, written with 1 to 20 digits (the shorter ones round past the ends).
TEST(RuntimeParseReal, TextsNearTheEndsOfTheRangeMatchTheHost) {
  std::mt19937_64 rng(2718);
  long mismatches = 0;
  char text[64];
  std::string report;
  for (long i = 0; i < kRandomCases / 10; ++i) {
    uint64_t bits = rng();
    // Exponent field 0 (subnormals and zero) or 2046 (the largest binade).
    bits = (bits & 0x800FFFFFFFFFFFFFull) | ((rng() & 1) ? 0x7FE0000000000000ull : 0);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    std::snprintf(text, sizeof text, "%.*g", (int)(rng() % 20 + 1), d);
    if (!sameReading(text, &report) && ++mismatches <= 5) ADD_FAILURE() << report;
  }
  EXPECT_EQ(0, mismatches);
}

TEST(RuntimeParseReal, HalfwayPointsAndLimits) {
  std::string longTie = "9007199254740993" + std::string(900, '0');          // 2^53 + 1, then zeros
  std::string longAbove = "9007199254740993" + std::string(850, '0') + "1";  // past the 800th digit
  std::string manyDigits = "0." + std::string(400, '0') + "123456789012345678901234567890e400";
  const std::string texts[] = {
      "0", "-0", "0.0e99", "1", "-1", "0.1", "0.2", "0.3", "1e22", "1e23", "9007199254740993",
      "9007199254740993.0000000000000000000001", "9007199254740995", "2.2250738585072011e-308",
      "2.2250738585072012e-308", "2.2250738585072014e-308", "4.9406564584124654e-324",
      "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-324", "1e-400", "1.7976931348623157e308",
      "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "1e99999999", "1e-99999999",
      "123.456e-2x", "  +42.", ".5", "-.5e1", "5.", "1e", "1e+", "e5", ".", "-", "", "inf", "-Infinity",
      "INFINITE", "nan", "00012.5000", longTie, longAbove, manyDigits,
      "3.4028234663852886e38", "7.2057594037927933e16", "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124",
      "1.00000000000000011102230246251565404236316680908203126"};
  std::string report;
  for (const std::string& text : texts) EXPECT_TRUE(sameReading(text.c_str(), &report)) << report;

  // Decimal forms only: the interpreter never passes the host's other ones.
  const char* hex = "0x10";
  char* end;
  EXPECT_EQ(0.0, zrt_strtod(hex, &end));
  EXPECT_EQ(hex + 1, end);
}

}  // namespace

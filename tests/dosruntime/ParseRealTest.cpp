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

#include "core/Decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Types.h"

namespace zarn {
namespace {

// Digits are written two at a time: the cases sit on both sides of every
// change of length, at the two ends of the range and at zero.
TEST(Decimal, EveryLengthAndBothEnds) {
  struct Case {
    i32 value;
    const char* text;
  } cases[] = {
      {0, "0"},           {7, "7"},           {9, "9"},
      {10, "10"},         {99, "99"},         {100, "100"},
      {101, "101"},       {999, "999"},       {1000, "1000"},
      {-1, "-1"},         {-10, "-10"},       {-100, "-100"},
      {123456789, "123456789"},   {1000000000, "1000000000"},
      {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    buffer[0] = '#';  // nothing is written before the start it returns
    char* end = buffer + sizeof buffer;
    char* start = formatDecimal(c.value, end);
    EXPECT_EQ(std::string(start, end), c.text) << c.value;
    EXPECT_LE(end - start, 11);
    EXPECT_EQ(buffer[0], '#');
  }
}

}  // namespace
}  // namespace zarn

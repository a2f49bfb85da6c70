/*
 * Checks how times and dates become text under the global localeFlags, first from separate fields
 * and then from packed 16-bit directory stamps. Each test sets localeFlags before it formats, and
 * the fixture restores the old value, so one test's setting does not leak into the next. Bit 0
 * picks the 24-hour and year-first forms; with it clear, a one-digit hour or month is padded with
 * a blank.
 */
#include "builtins/TimeText.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

// Sets localeFlags for one test and puts the old value back.
class TimeTextTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = localeFlags; }
  void TearDown() override { localeFlags = saved_; }
  u16 saved_ = 0;
};

// In the 12-hour form both hour 0 and hour 12 are written as 12, so 0:30 gives "12:30:00 am" and
// 12:00 gives "12:00:00 pm".
TEST_F(TimeTextTest, Times) {
  const struct {
    u16 flags;
    int hour, minute, second;
    bool withSeconds;
    const char* expected;
  } cases[] = {
      {0, 9, 5, 7, true, " 9:05:07 am"},
      {0, 0, 30, 0, true, "12:30:00 am"},
      {0, 12, 0, 0, true, "12:00:00 pm"},
      {0, 23, 59, 59, true, "11:59:59 pm"},
      {0, 11, 59, 59, true, "11:59:59 am"},
      {0, 13, 1, 2, true, " 1:01:02 pm"},
      {0, 14, 5, 0, false, " 2:05 pm"},
      {0, 0, 0, 0, false, "12:00 am"},
      {2, 14, 5, 0, false, " 2:05 pm"},  // only bit 0 counts
      {1, 9, 5, 7, true, "09:05:07"},
      {1, 0, 30, 0, true, "00:30:00"},
      {1, 23, 59, 59, true, "23:59:59"},
      {1, 14, 5, 0, false, "14:05"},
      {3, 14, 5, 0, false, "14:05"},
      {0xFFFF, 7, 8, 9, true, "07:08:09"},
  };
  for (const auto& c : cases) {
    localeFlags = c.flags;
    char out[kTimeTextSize];
    formatTime(out, c.hour, c.minute, c.second, c.withSeconds);
    EXPECT_STREQ(out, c.expected) << c.flags << " " << c.hour << ":" << c.minute;
  }
}

TEST_F(TimeTextTest, Dates) {
  const struct {
    u16 flags;
    int year, month, day;
    const char* expected;
  } cases[] = {
      {0, 2009, 3, 3, " 3/03/2009"},
      {0, 1999, 12, 31, "12/31/1999"},
      {2, 2009, 3, 3, " 3/03/2009"},
      {1, 2009, 3, 3, "2009-03-03"},
      {3, 1980, 1, 1, "1980-01-01"},
  };
  for (const auto& c : cases) {
    localeFlags = c.flags;
    char out[kTimeTextSize];
    formatDate(out, c.year, c.month, c.day);
    EXPECT_STREQ(out, c.expected) << c.flags << " " << c.year;
  }
}

// The bound is the length of the longest regular text, such as "12:30:00 am" with 11 characters.
// What the fields turn into is left open here.
TEST_F(TimeTextTest, OutOfRangeFieldsStayWithinTheText) {
  char out[kTimeTextSize];
  localeFlags = 0;
  formatTime(out, -5, 1000, -1, true);
  EXPECT_LE(std::string(out).size(), 11u);
  formatDate(out, 123456, -3, 77);
  EXPECT_LE(std::string(out).size(), 11u);
}

TEST_F(TimeTextTest, DirectoryStamps) {
  // Seconds are stored in steps of two in the low five bits, so 29 stands for 58.
  const u16 time = (14 << 11) | (5 << 5) | 29;  // 14:05:58, shown without seconds
  // The year is counted from 1980 in the top seven bits: 29 gives 2009.
  const u16 date = (29 << 9) | (3 << 5) | 3;    // 3 March 2009
  char out[kTimeTextSize];
  localeFlags = 0;
  formatDosTime(out, time);
  EXPECT_STREQ(out, " 2:05 pm");
  formatDosDate(out, date);
  EXPECT_STREQ(out, " 3/03/2009");
  localeFlags = 1;
  formatDosTime(out, time);
  EXPECT_STREQ(out, "14:05");
  formatDosDate(out, date);
  EXPECT_STREQ(out, "2009-03-03");
  // 127 is the largest year the seven bits hold, and 1980 + 127 is 2107.
  formatDosDate(out, (127 << 9) | (12 << 5) | 31);
  EXPECT_STREQ(out, "2107-12-31");
}

}  // namespace
}  // namespace zarn

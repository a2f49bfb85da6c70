/*
 * Feeds parseMemoryBudget accepted and refused texts, checking both its verdict and the number of
 * bytes it stores.
 */
#include "platform/HostSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

TEST(HostSettingsTest, MemoryBudgetIsAPlainNumberOfAtLeast64KiB) {
  struct Case {
    const char* text;
    bool ok;
    size_t bytes;
  };
  const size_t kMax = ~size_t(0);
  // The table keeps bare pointers into these two strings, so they must outlive it.
  const std::string max = std::to_string(kMax);
  // With a 64-bit size_t this gives 21 digits against the maximum's 20, so the number overflows
  // without any suffix.
  const std::string pastMax = std::to_string(kMax / 10) + "99";  // one digit more than fits
  const std::vector<Case> cases = {
      {"65536", true, 65536},
      {"64K", true, 65536},
      {"64k", true, 65536},
      {"000065536", true, 65536},
      {"3M", true, size_t(3) << 20},
      {"256m", true, size_t(256) << 20},
      {"2G", true, size_t(2) << 30},
      {max.c_str(), true, kMax},
      {"65535", false, 0},
      {"63K", false, 0},
      {"0", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"0x10000", false, 0},
      {"1e9", false, 0},
      {"1.5M", false, 0},
      {"64KB", false, 0},
      {"64 K", false, 0},
      {" 65536", false, 0},
      {"65536 ", false, 0},
      {"+65536", false, 0},
      {"-65536", false, 0},
      {"64T", false, 0},
      {pastMax.c_str(), false, 0},
      {"18014398509481984K", false, 0},  // 2^54 KiB: past 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset to a value no case yields, so a write made despite a refusal shows up.
    size_t bytes = 12345;
    EXPECT_EQ(parseMemoryBudget(c.text, &bytes), c.ok);
    EXPECT_EQ(bytes, c.ok ? c.bytes : 12345u) << "a refused value leaves the result alone";
  }
}

}  // namespace
}  // namespace zarn

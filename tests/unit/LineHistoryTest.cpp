/*
 * Tests which lines a LineHistory keeps. Lines go in through add with an explicit length, and
 * linesOf reads them back by index, oldest first, into strings that can be compared whole. The
 * tests cover lines that are merged, skipped or cut, then the dropping of old lines once kBytes is
 * used up, then clear.
 */
#include "core/LineHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

std::vector<std::string> linesOf(const LineHistory& h) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < h.count(); ++i) {
    size_t n = 0;
    const u8* text = h.line(i, &n);
    // Built from pointer and length, so a byte such as \x03 or \xff comes through unchanged and no
    // terminator is relied on.
    lines.emplace_back(reinterpret_cast<const char*>(text), n);
  }
  return lines;
}

TEST(LineHistoryTest, KeepsLinesOldestFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> added, kept;
  };
  const std::string longest(127, 'x');
  const std::vector<Case> cases = {
      {"in order", {"a", "b", "c"}, {"a", "b", "c"}},
      {"the same line twice in a row once", {"a", "a", "b", "b"}, {"a", "b"}},
      {"the same line again later twice", {"a", "b", "a"}, {"a", "b", "a"}},
      {"empty lines not kept", {"", "a", ""}, {"a"}},
      {"cut at 127", {longest + "yz"}, {longest}},
      {"a cut line equals its cut form", {longest + "y", longest + "z"}, {longest}},
      {"bytes as typed", {std::string("a\x03\xff b", 5)}, {std::string("a\x03\xff b", 5)}},
      {"letter case matters", {"exit", "EXIT"}, {"exit", "EXIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineHistory h;
    for (const std::string& line : c.added) h.add(line.data(), line.size());
    EXPECT_EQ(linesOf(h), c.kept);
  }
}

// However long the lines, at least the last 50 stay; the oldest make room.
TEST(LineHistoryTest, TheOldestMakeRoom) {
  for (size_t length : {size_t(1), size_t(40), size_t(127)}) {
    SCOPED_TRACE(length);
    LineHistory h;
    std::vector<std::string> added;
    for (int i = 0; i < 5000; ++i) {
      std::string line = std::to_string(i);
      // Pads but never cuts: with length 1, "4999" keeps its four characters, so neighbouring
      // lines differ and none is dropped as a repeat.
      line.resize(length > line.size() ? length : line.size(), '.');
      added.push_back(line);
      h.add(line.data(), line.size());
    }
    std::vector<std::string> kept = linesOf(h);
    ASSERT_GE(kept.size(), 50u);
    ASSERT_LT(kept.size(), added.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), added.end() - (long)kept.size())) << "the newest, in order";
    size_t bytes = 0;
    for (const std::string& line : kept) bytes += line.size() + 1;
    EXPECT_LE(bytes, LineHistory::kBytes);
    // The newest line that was dropped; the assertion that kept is smaller than added keeps this
    // index from wrapping below zero.
    const std::string& dropped = added[added.size() - kept.size() - 1];
    EXPECT_GT(bytes + dropped.size() + 1, LineHistory::kBytes) << "no room left unused";
  }
}

TEST(LineHistoryTest, ClearForgetsEverything) {
  LineHistory h;
  h.add("a", 1);
  h.clear();
  EXPECT_EQ(h.count(), 0u);
  // The same text as before clear, so a repeat check still remembering the old line would lose it.
  h.add("a", 1);
  EXPECT_EQ(linesOf(h), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace zarn

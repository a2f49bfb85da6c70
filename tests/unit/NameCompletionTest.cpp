/*
 * Tests completion of the last word of a command line against files on a fake disk.
 * CompletionFixture fills the disk, and complete runs find, then collects the offered names and
 * the completed line. NameCompletion is handed no machine, so each test builds the fixture first.
 * The last test calls find directly, to make its allocations fail one after another.
 */
#include "shell/NameCompletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMachine.h"
#include "core/Memory.h"

namespace zarn {
namespace {

// C:\WORK is current.
struct CompletionFixture {
  FakeMachine machine;
  CompletionFixture() {
    // The folders MY DOCS, SUB and TOOLS come only from the paths of the files in them.
    for (const char* path : {"C:\\WORK\\ALPHA.TXT", "C:\\WORK\\ALPINE.TXT", "C:\\WORK\\BETA.ZSC",
                             "C:\\WORK\\BETTER.EXE", "C:\\WORK\\BEST.TXT", "C:\\WORK\\MY DOCS\\X.TXT",
                             "C:\\WORK\\MY DOCS\\Y.TXT", "C:\\WORK\\SUB\\INNER.TXT", "C:\\WORK\\TOOLS\\RUN.COM",
                             "C:\\TOP.TXT"}) {
      machine.disk.putFile(path, "");
    }
  }
};

struct Result {
  std::string line;
  std::vector<std::string> names;
};

Result complete(const std::string& line, size_t limit = 127) {
  NameCompletion c;
  const u8* bytes = reinterpret_cast<const u8*>(line.data());
  // True even when nothing matches, as for "type zz"; the memory test below expects false when an
  // allocation fails.
  EXPECT_TRUE(c.find(bytes, line.size()));
  Result r;
  for (size_t i = 0; i < c.count(); ++i) r.names.push_back(c.name(i));
  // A limit passed to complete must not exceed these 256 bytes.
  u8 out[256];
  size_t n = c.completed(out, limit);
  r.line.assign(reinterpret_cast<const char*>(out), n);
  return r;
}

TEST(NameCompletionTest, CompletesTheLastWord) {
  struct Case {
    const char* line;
    const char* completed;
    std::vector<std::string> names;
  };
  // Several matches complete to their common start: ALPHA.TXT and ALPINE.TXT give ALP. In a first
  // word, BETA.ZSC and BETTER.EXE alone decide, so "be" gives BET although BEST.TXT is listed too;
  // after "x " all three count and give BE. A name with a space gets an opening quote, closed
  // after a file but not after a folder, where typing can go on.
  const std::vector<Case> cases = {
      {"type al", "type ALP", {"ALPHA.TXT", "ALPINE.TXT"}},
      {"type ALPh", "type ALPHA.TXT", {"ALPHA.TXT"}},
      {"type s", "type SUB\\", {"SUB\\"}},
      {"type sub\\", "type sub\\INNER.TXT", {"INNER.TXT"}},
      {"type sub/i", "type sub/INNER.TXT", {"INNER.TXT"}},
      {"type ..\\t", "type ..\\TOP.TXT", {"TOP.TXT"}},
      {"type C:\\w", "type C:\\WORK\\", {"WORK\\"}},
      {"type C:t", "type C:TOOLS\\", {"TOOLS\\"}},
      {"type my", "type \"MY DOCS\\", {"MY DOCS\\"}},
      {"type \"my docs\\x", "type \"my docs\\X.TXT\"", {"X.TXT"}},
      {"type \"my docs\\", "type \"my docs\\", {"X.TXT", "Y.TXT"}},
      {"type \"al", "type \"ALP", {"ALPHA.TXT", "ALPINE.TXT"}},
      {"type zz", "type zz", {}},
      {"type nofolder\\a", "type nofolder\\a", {}},
      {"a\tal", "a\tALP", {"ALPHA.TXT", "ALPINE.TXT"}},
      {"x be", "x BE", {"BEST.TXT", "BETA.ZSC", "BETTER.EXE"}},
      // The first word: scripts and programs first, and preferred.
      {"be", "BET", {"BETA.ZSC", "BETTER.EXE", "BEST.TXT"}},
      {"  bet", "  BET", {"BETA.ZSC", "BETTER.EXE"}},
      {"bes", "BEST.TXT", {"BEST.TXT"}},
      {"tools\\r", "tools\\RUN.COM", {"RUN.COM"}},
      {"", "BET", {"BETA.ZSC", "BETTER.EXE", "ALPHA.TXT", "ALPINE.TXT", "BEST.TXT", "MY DOCS\\", "SUB\\", "TOOLS\\"}},
  };
  CompletionFixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result r = complete(c.line);
    EXPECT_EQ(r.line, c.completed);
    EXPECT_EQ(r.names, c.names);
  }
}

TEST(NameCompletionTest, TheLineIsCutAtTheLimit) {
  CompletionFixture f;
  // "type ALPHA.TXT" has 14 characters, and the first 11 end at the dot.
  EXPECT_EQ(complete("type alph", 11).line, "type ALPHA.");
  EXPECT_EQ(complete("type my", 9).line, "type \"MY ");
}

TEST(NameCompletionTest, WithoutMemoryThereIsNothingToOffer) {
  CompletionFixture f;
  const std::string line = "type al";
  for (u64 n = 1;; ++n) {
    NameCompletion c;
    // memFailAt takes an absolute allocation number, so the current count is added to hit the n-th
    // one from here. The loop ends once find needs fewer than n.
    memFailAt(memAllocCount() + n);
    bool found = c.find(reinterpret_cast<const u8*>(line.data()), line.size());
    bool failed = memFailureInjected();
    // Switched off before the checks, so that count and completed run without an injected failure.
    memFailAt(0);
    if (!failed) {
      EXPECT_TRUE(found);
      EXPECT_EQ(c.count(), 2u);
      break;
    }
    SCOPED_TRACE(n);
    EXPECT_FALSE(found);
    EXPECT_EQ(c.count(), 0u);
    u8 out[128];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.completed(out, 127)), line) << "the line stays";
  }
}

}  // namespace
}  // namespace zarn

#include "shell/ArgScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Memory.h"

namespace zarn {
namespace {

constexpr int kScratch = 512;  // what the command runner gives the splitter

// Splits `line` as the command runner does and checks the vector's shape:
// the entries after the last argument are null and freeing nulls the vector.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> args;
  char scratch[kScratch];
  int count = -1;
  char** vector = nullptr;
  beginArgScan(line.c_str());
  EXPECT_EQ(0, buildArgVector(scratch, kScratch, &count, &vector));
  EXPECT_NE(nullptr, vector);
  if (!vector) return args;
  EXPECT_GE(count, 0);
  EXPECT_LE(count, kMaxArgs);
  for (int i = 0; i < count; ++i) args.push_back(vector[i]);
  for (int i = count; i < kArgVectorSize; ++i) EXPECT_EQ(nullptr, vector[i]) << "entry " << i;
  freeArgVector(count, &vector);
  EXPECT_EQ(nullptr, vector);
  return args;
}

std::string words(int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += "w" + std::to_string(i) + " ";
  return line;
}

std::vector<std::string> wordList(int n) {
  std::vector<std::string> list;
  for (int i = 0; i < n; ++i) list.push_back("w" + std::to_string(i));
  return list;
}

struct SplitCase {
  std::string line;
  std::vector<std::string> args;
};

TEST(ArgScannerTest, SplitsLines) {
  const std::string w511(511, 'w');
  const std::vector<SplitCase> cases = {
      {"a b  c", {"a", "b", "c"}},
      {"a\tb", {"a", "b"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"("a""b")", {R"(a"b)"}},
      {R"(a""b)", {R"(a"b)"}},
      {R"(a"")", {"a"}},
      {R"("" x)", {"", "x"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"("abc def)", {"abc def"}},
      {"x=y", {"x", "y"}},
      {"a = b", {"a", "b"}},
      {"a=b=c", {"a", "b", "c"}},
      {"==a", {"=a"}},
      {"=a", {"a"}},
      {R"(key="v 1")", {"key", "v 1"}},
      {"-xyz", {"-x", "-y", "-z"}},
      {"-xy z", {"-x", "-y", "z"}},
      {"-ab=c", {"-a", "-b", "c"}},
      {"--x", {"-x"}},
      {"+/x", {"/x"}},
      {R"(-"a b")", {"-a b"}},
      {"a-b", {"a-b"}},
      {"x+y-z", {"x+y-z"}},
      {"a/b", {"a", "/b"}},
      {"/abc/def", {"/abc", "/def"}},
      {"a -", {"a"}},
      {"-", {}},
      {"+", {}},
      {"", {}},
      {"   \t  ", {}},
      {words(50), wordList(50)},
      {words(60), wordList(50)},
      {std::string(511, 'w'), {w511}},
      {std::string(600, 'w'), {w511}},
      // The cut characters are still scanned over.
      {std::string(600, 'w') + " next", {w511, "next"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("line: " + c.line.substr(0, 80));
    EXPECT_EQ(c.args, split(c.line));
  }
}

TEST(ArgScannerTest, NewLineForgetsWaitingSign) {
  // "-xyz" ends with a sign still waiting; a fresh scan must not prefix it.
  EXPECT_EQ((std::vector<std::string>{"-x", "-y", "-z"}), split("-xyz"));
  EXPECT_EQ((std::vector<std::string>{"plain"}), split("plain"));
}

TEST(ArgScannerTest, LinesBeyondSixteenBitPositions) {
  // A wrapping position would rescan the blanks from the start forever.
  std::string blanks(70000, ' ');
  EXPECT_TRUE(split(blanks + "x").empty());
  // Text past the 16-bit limit is not seen; what comes before it is.
  std::string line = std::string(65533, ' ') + "ab" + "cd";
  EXPECT_EQ((std::vector<std::string>{"ab"}), split(line));
  EXPECT_EQ((std::vector<std::string>{std::string(511, 'w')}), split(std::string(70000, 'w')));
}

TEST(ArgScannerTest, MemoryFailureLeavesNothing) {
  const char* line = "alpha \"beta gamma\" -d";
  // Every allocation of the split in turn fails, until one run succeeds.
  for (u64 n = 1;; ++n) {
    ASSERT_LT(n, 100u);
    SCOPED_TRACE("failing allocation " + std::to_string(n));
    size_t before = memInUse();
    char scratch[kScratch];
    int count = -1;
    char** vector = nullptr;
    beginArgScan(line);
    memFailAt(memAllocCount() + n);
    int result = buildArgVector(scratch, kScratch, &count, &vector);
    bool injected = memFailureInjected();
    memFailAt(0);
    if (!injected) {
      ASSERT_EQ(0, result);
      EXPECT_EQ(3, count);
      freeArgVector(count, &vector);
      EXPECT_EQ(before, memInUse());
      break;
    }
    EXPECT_EQ(2, result);
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, vector);
    EXPECT_EQ(before, memInUse());
  }
}

}  // namespace
}  // namespace zarn

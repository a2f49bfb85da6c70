/*
 * Types prepared keys into a fake keyboard, lets readConsoleLine collect them, and checks the
 * stored line, the return value, the end-of-input flag and what was echoed. Nearly all cases build
 * their own EditorFixture, so keys and output do not carry over. Allocation failure and input echo
 * are switches outside the fixture, and the tests that change them set them back before checking
 * results.
 */
#include "shell/LineEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMachine.h"
#include "core/Memory.h"
#include "core/ProcessState.h"

namespace zarn {
namespace {

// The fake machine with `keys` to type; the console's output is the echo.
struct EditorFixture {
  // Has to stay first: the two references below bind to its members, and members are initialised
  // in the order of declaration.
  FakeMachine machine;
  FakeConsole& console = machine.console;
  FakeKeyboard& keyboard = machine.keyboard;

  explicit EditorFixture(std::vector<int> keys) { keyboard.setKeys(std::move(keys)); }
  std::string echo() { return console.output(); }
};

std::vector<int> keysOf(const std::string& text) {
  std::vector<int> keys;
  // The unsigned type keeps bytes from 128 up from becoming negative key codes.
  for (unsigned char c : text) keys.push_back(c);
  return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<int> kEnter = {13};
const std::vector<int> kBack = {8};
// An extended key arrives as two codes, a 0 and then the key's own. The second is not a character,
// which is why 0, 13 does not act as Enter.
const std::vector<int> kLeft = {0, 75};

TEST(LineEditorTest, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string line, echo;
  };
  // Taking a character back echoes "\b \b": step left, overwrite with a blank, step left again. On
  // an empty line nothing is echoed.
  const std::vector<Case> cases = {
      {"plain line", keysOf("dir a") + kEnter, "dir a", "dir a"},
      {"backspace takes back", keysOf("ab") + kBack + keysOf("c") + kEnter, "ac", "ab\b \bc"},
      {"left arrow as backspace", keysOf("ab") + kLeft + keysOf("x") + kEnter, "ax", "ab\b \bx"},
      {"backspace on an empty line", kBack + kLeft + keysOf("z") + kEnter, "z", "z"},
      {"delete everything", keysOf("ab") + kBack + kBack + kBack + kEnter, "", "ab\b \b\b \b"},
      {"other extended keys ignored", keysOf("a") + std::vector<int>{0, 72, 0, 59, 0, 77} + kEnter, "a", "a"},
      {"Ctrl-C is a character", keysOf("a") + std::vector<int>{3} + kEnter, "a\x03", "a\x03"},
      {"Enter is not echoed, keys after it stay", keysOf("a") + kEnter + keysOf("b"), "a", "a"},
      {"empty line", kEnter, "", ""},
      {"extended code 13 is not Enter", std::vector<int>{0, 13} + keysOf("k") + kEnter, "k", "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f(c.keys);
    // Filled beforehand, so an empty result proves that the terminator was written.
    char line[128] = "garbage";
    bool ended = false;
    int r = readConsoleLine(line, sizeof line, &ended);
    EXPECT_EQ(std::string(line), c.line);
    EXPECT_EQ(r != 0, !c.line.empty());
    EXPECT_EQ(f.echo(), c.echo);
    EXPECT_FALSE(ended);
  }
}

// The limit is size - 1 cut to its low 8 bits: 256 gives 255, 257 gives 256 and so 0, and 300
// gives 299 - 256 = 43.
TEST(LineEditorTest, LimitIsSizeLessOneInOneByte) {
  struct Case {
    int size;
    size_t stored;  // of 300 typed characters
  };
  const std::vector<Case> cases = {
      {128, 127}, {2, 1}, {1, 0}, {256, 255}, {257, 0}, {258, 1}, {300, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EditorFixture f(keysOf(std::string(300, 'x')) + kEnter);
    std::vector<char> line((size_t)c.size, 'g');
    int r = readConsoleLine(line.data(), c.size);
    EXPECT_EQ(std::string(line.data()), std::string(c.stored, 'x'));
    EXPECT_EQ(r != 0, c.stored > 0);
    EXPECT_EQ(f.echo(), std::string(c.stored, 'x')) << "characters past the limit are not echoed";
    // 300 characters and the Enter.
    EXPECT_EQ(f.keyboard.reads, 301) << "the line still ends only at Enter";
  }
}

TEST(LineEditorTest, TheLimitStillAllowsEditing) {
  // Four bytes hold three characters. The d is dropped without echo, so the backspace removes the
  // c; then e takes the free place and f is dropped.
  EditorFixture f(keysOf("abcd") + kBack + keysOf("ef") + kEnter);
  char line[4];
  readConsoleLine(line, sizeof line);
  EXPECT_STREQ(line, "abe");
  EXPECT_EQ(f.echo(), "abc\b \be");
}

TEST(LineEditorTest, EndOfInputKeepsWhatWasTyped) {
  struct Case {
    std::vector<int> keys;
    std::string line;
  };
  const std::vector<Case> cases = {
      {keysOf("exit"), "exit"},
      {keysOf("ab") + std::vector<int>{0}, "ab"},  // ends between the halves of a key
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EditorFixture f(c.keys);
    char line[128];
    bool ended = false;
    int r = readConsoleLine(line, sizeof line, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(std::string(line), c.line);
    EXPECT_EQ(r != 0, !c.line.empty());
    // Without the flag the caller still gets the line.
    EditorFixture g(c.keys);
    EXPECT_EQ(readConsoleLine(line, sizeof line), r);
  }
}

TEST(LineEditorTest, NothingIsReadForSizeZero) {
  EditorFixture f(keysOf("abc") + kEnter);
  char line[4] = "xyz";
  EXPECT_EQ(readConsoleLine(line, 0), 0);
  EXPECT_STREQ(line, "xyz");
  EXPECT_EQ(f.keyboard.reads, 0);
}

// With no memory left at all a line is still read, and the end of the
// input still reported: the prompt loop must see it to end the shell.
TEST(LineEditorTest, ReadingALineNeedsNoMemory) {
  struct Case {
    std::vector<int> keys;
    int size;
    std::string line;
    bool ended;
  };
  const std::vector<Case> cases = {
      {keysOf("abc") + kEnter, 8, "abc", false},
      {keysOf(std::string(300, 'y')) + kEnter, 300, std::string(43, 'y'), false},
      {keysOf("exit"), 128, "exit", true},
      {{}, 128, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EditorFixture f(c.keys);
    std::vector<char> line((size_t)c.size, 'g');
    bool ended = false;
    // Taken after the fixture and the buffer exist, so only what readConsoleLine does is measured.
    u64 before = memAllocCount();
    // Makes the next allocation and all later ones fail, until the call with 0 switches this off.
    memFailAt(before + 1, true);
    int r = readConsoleLine(line.data(), c.size, &ended);
    memFailAt(0);
    // Refused allocations are counted too, so an equal count means that none was even tried.
    EXPECT_EQ(memAllocCount(), before) << "nothing was allocated";
    EXPECT_EQ(std::string(line.data()), c.line);
    EXPECT_EQ(r != 0, !c.line.empty());
    EXPECT_EQ(ended, c.ended);
  }
}

// zsc reading a pipe: the line is edited as ever, and nothing is shown.
TEST(LineEditorTest, WithoutInputEchoNothingIsWritten) {
  EditorFixture f(keysOf("abc") + kBack + keysOf("d") + kEnter);
  inputEcho = 0;
  char line[16];
  int r = readConsoleLine(line, sizeof line);
  inputEcho = 1;
  EXPECT_EQ(r, 1);
  EXPECT_STREQ(line, "abd");
  EXPECT_EQ(f.echo(), "");
}

TEST(LineEditorTest, EchoMovesTheScreenCursor) {
  EditorFixture f(keysOf("abcd") + kBack + kEnter);
  char line[16];
  readConsoleLine(line, sizeof line);
  // whereX counts from 1: four letters lead to column 5 and the backspace returns to 4. Cells
  // count from 0, so the erased d was in cell 3.
  EXPECT_EQ(f.console.whereX(), 4);
  EXPECT_EQ(f.console.screen().cell(3, 0).ch, ' ');
}

}  // namespace
}  // namespace zarn

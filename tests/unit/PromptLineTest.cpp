// The prompt's keys at a keyboard typed by hand: history, F3, Esc and
// completion, checked on the whole virtual screen; and the same keys read
// from a pipe, taken as they always were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeMachine.h"
#include "core/LineHistory.h"
#include "core/EnvBlock.h"
#include "core/ProcessState.h"
#include "shell/LineEditor.h"
#include "shell/PromptLoop.h"

namespace zarn {
namespace {

using Keys = std::vector<int>;

Keys keysOf(const std::string& text) {
  Keys keys;
  for (unsigned char c : text) keys.push_back(c);
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Keys kEnter = {13};
const Keys kBack = {8};
const Keys kTab = {9};
const Keys kEsc = {27};
const Keys kUp = {0, 72};
const Keys kDown = {0, 80};
const Keys kF3 = {0, 61};

std::vector<std::string> linesOf(const LineHistory& h) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < h.count(); ++i) {
    size_t n = 0;
    const u8* text = h.line(i, &n);
    lines.emplace_back(reinterpret_cast<const char*>(text), n);
  }
  return lines;
}

// The fake machine with keys typed by hand and a few files in C:\WORK.
struct PromptFixture {
  FakeMachine machine;
  LineHistory history;

  explicit PromptFixture(std::vector<std::string> saved = {}) {
    machine.keyboard.typedByHand = true;
    for (const std::string& line : saved) history.add(line.data(), line.size());
    for (const char* path : {"C:\\WORK\\ALPHA.TXT", "C:\\WORK\\ALPINE.TXT", "C:\\WORK\\BETA.ZSC",
                             "C:\\WORK\\MY DOCS\\X.TXT"}) {
      machine.disk.putFile(path, "");
    }
  }

  // The prompt as the shell shows it, then the line typed with `keys`.
  std::string read(const Keys& keys, bool* ended = nullptr) {
    machine.keyboard.setKeys(keys);
    static_cast<Console&>(machine.console).writeStdout("\n>");
    char line[128];
    readPromptLine(line, sizeof line, "\n>", history, ended);
    return line;
  }

  // The 25 rows of the screen, blanks at their ends left out.
  std::vector<std::string> screen() {
    std::vector<std::string> rows;
    for (int y = 0; y < 25; ++y) {
      std::string row;
      for (int x = 0; x < 80; ++x) row += (char)machine.console.screen().cell(x, y).ch;
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }
};

// A screen of 25 rows with `rows` from the top.
std::vector<std::string> screenOf(std::vector<std::string> rows) {
  rows.resize(25);
  return rows;
}

TEST(PromptLineTest, HistoryAndEditingKeys) {
  struct Case {
    const char* name;
    Keys keys;
    std::string line;
    std::vector<std::string> screen;
    std::vector<std::string> saved = {"one", "two"};
  };
  const std::string longLine = "SETENV L " + std::string(100, 'x');
  const std::vector<Case> cases = {
      {"Up recalls the newest", kUp + kEnter, "two", {"", ">two"}},
      {"Up twice the one before", kUp + kUp + kEnter, "one", {"", ">one"}},
      {"Up stops at the oldest", kUp + kUp + kUp + kUp + kEnter, "one", {"", ">one"}},
      {"Down goes back to newer", kUp + kUp + kDown + kEnter, "two", {"", ">two"}},
      {"Down past the newest: an empty line", keysOf("abc") + kUp + kDown + kEnter, "", {"", ">"}},
      {"Down while not walking keeps the line", keysOf("abc") + kDown + kEnter, "abc", {"", ">abc"}},
      {"a recalled line is edited", kUp + kBack + keysOf("X") + kEnter, "twX", {"", ">twX"}},
      {"a long line gives way to a short one", kUp + kUp + kUp + kEnter, "one", {"", ">one"}, {"one", longLine, "two"}},
      {"Esc clears the line", keysOf("abc") + kEsc + keysOf("d") + kEnter, "d", {"", ">d"}},
      {"Esc ends the walk", kUp + kUp + kEsc + kUp + kEnter, "two", {"", ">two"}},
      {"F3: the rest of the newest", keysOf("tw") + kF3 + kEnter, "two", {"", ">two"}},
      {"F3 after a longer line adds nothing", keysOf("three") + kF3 + kEnter, "three", {"", ">three"}},
      {"Left still deletes", kUp + std::vector<int>{0, 75} + kEnter, "tw", {"", ">tw"}},
      {"Ctrl-C is still a character", kUp + Keys{3} + kEnter, "two\x03", {"", ">two\x03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptFixture f(c.saved);
    EXPECT_EQ(f.read(c.keys), c.line);
    EXPECT_EQ(f.screen(), screenOf(c.screen));
  }
}

TEST(PromptLineTest, F3WithoutHistoryDoesNothing) {
  PromptFixture f;
  EXPECT_EQ(f.read(keysOf("ab") + kF3 + kUp + kDown + kEnter), "ab");
  EXPECT_EQ(f.screen(), screenOf({"", ">ab"}));
}

TEST(PromptLineTest, TheLineEnteredBecomesTheNewest) {
  struct Case {
    const char* name;
    Keys keys;
    std::vector<std::string> history;
  };
  const std::vector<Case> cases = {
      {"a typed line", keysOf("three") + kEnter, {"one", "two", "three"}},
      {"a recalled older line", kUp + kUp + kEnter, {"one", "two", "one"}},
      {"the newest again: kept once", kUp + kEnter, {"one", "two"}},
      {"an empty line: nothing", kEnter, {"one", "two"}},
      {"the input ended: nothing", keysOf("cut"), {"one", "two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptFixture f({"one", "two"});
    f.read(c.keys);
    EXPECT_EQ(linesOf(f.history), c.history);
  }
}

TEST(PromptLineTest, RecalledAndCompletedTextIsCutAt127) {
  const std::string full(127, 'y');
  PromptFixture f({full});
  EXPECT_EQ(f.read(keysOf("ab") + kF3 + keysOf("z") + kEnter), "ab" + full.substr(2));
  PromptFixture g;
  const std::string typed = std::string(117, 'z') + " alpha";  // ALPHA.TXT ends at the limit
  EXPECT_EQ(g.read(keysOf(typed) + kTab + kEnter), std::string(117, 'z') + " ALPHA.TXT");
  PromptFixture h;
  const std::string longer = std::string(120, 'z') + " alpha";
  EXPECT_EQ(h.read(keysOf(longer) + kTab + kEnter), std::string(120, 'z') + " ALPHA.");
}

TEST(PromptLineTest, TabCompletes) {
  struct Case {
    const char* name;
    Keys keys;
    std::string line;
    std::vector<std::string> screen;
  };
  const std::vector<Case> cases = {
      {"one name", keysOf("type alph") + kTab + kEnter, "type ALPHA.TXT", {"", ">type ALPHA.TXT"}},
      {"the common part", keysOf("type a") + kTab + kEnter, "type ALP", {"", ">type ALP"}},
      {"a folder with blanks", keysOf("type my") + kTab + kTab + kEnter, "type \"MY DOCS\\X.TXT\"",
       {"", ">type \"MY DOCS\\X.TXT\""}},
      {"the first word: scripts first", keysOf("b") + kTab + kEnter, "BETA.ZSC", {"", ">BETA.ZSC"}},
      {"nothing fits", keysOf("type q") + kTab + kTab + kEnter, "type q", {"", ">type q"}},
      {"a second Tab lists", keysOf("type al") + kTab + kTab + kEnter, "type ALP",
       {"", ">type ALP", "ALPHA.TXT   ALPINE.TXT", "", ">type ALP"}},
      {"a third lists again", keysOf("type al") + kTab + kTab + kTab + kEnter, "type ALP",
       {"", ">type ALP", "ALPHA.TXT   ALPINE.TXT", "", ">type ALP", "ALPHA.TXT   ALPINE.TXT", "", ">type ALP"}},
      {"a Tab after another key does not list", keysOf("type al") + kTab + keysOf("x") + kBack + kTab + kEnter,
       "type ALP", {"", ">type ALP"}},
      {"the list, then typing goes on", keysOf("type al") + kTab + kTab + keysOf("h") + kTab + kEnter,
       "type ALPHA.TXT", {"", ">type ALP", "ALPHA.TXT   ALPINE.TXT", "", ">type ALPHA.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptFixture f;
    EXPECT_EQ(f.read(c.keys), c.line);
    EXPECT_EQ(f.screen(), screenOf(c.screen));
  }
}

// At the bottom of the screen a line that wraps scrolls it; what takes its
// place starts where the line starts now.
TEST(PromptLineTest, ALineShownAnewAfterTheScreenScrolled) {
  PromptFixture f({"short"});
  f.machine.console.gotoXY(1, 24);
  const std::string typed(100, 'w');
  EXPECT_EQ(f.read(keysOf(typed) + kUp + kEnter), "short");
  EXPECT_EQ(f.screen(), screenOf({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                  "", "", "", ">short", ""}));
}

// A list longer than the screen keeps to one screen: its last row says how
// many names were left out, and the prompt and the line follow.
TEST(PromptLineTest, TheListKeepsToOneScreen) {
  PromptFixture f;
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    std::string name = "LONGNAME" + std::string(20, 'A' + i % 26) + (i < 26 ? "1" : "2") + ".TXT";
    f.machine.disk.putFile("C:\\WORK\\" + name, "");
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(f.read(keysOf("type l") + kTab + kTab + kEnter), "type LONGNAME");
  // 33 characters a name: two columns; 23 rows are free below the line.
  std::vector<std::string> expected;
  for (int r = 0; r < 22; ++r) expected.push_back(names[(size_t)r] + "  " + names[(size_t)r + 22]);
  expected.push_back("(6 more)");
  expected.push_back("");
  expected.push_back(">type LONGNAME");
  EXPECT_EQ(f.screen(), expected);
}

// From a pipe or a file Tab and Esc are characters and the extended keys
// are ignored, as always; the history is neither used nor added to.
TEST(PromptLineTest, KeysFromAPipeAreReadAsEver) {
  PromptFixture f({"one"});
  f.machine.keyboard.typedByHand = false;
  EXPECT_EQ(f.read(keysOf("a") + kTab + kEsc + kUp + kF3 + kDown + keysOf("b") + kEnter), "a\t\x1b" "b");
  EXPECT_EQ(f.machine.console.output(), "\n>a\t\x1b" "b");
  EXPECT_EQ(linesOf(f.history), std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace zarn

namespace zarn {
namespace {

// The shell reads the saved lines before its first prompt and saves them
// with the new ones at its end, only while the keys are typed by hand.
TEST(PromptLoopHistoryTest, SavedLinesAcrossSessions) {
  for (bool byHand : {true, false}) {
    SCOPED_TRACE(byHand);
    FakeMachine machine;
    machine.keyboard.typedByHand = byHand;
    machine.history.lines = {"GETENV NOTHING", "SETENV OLD 1"};
    // Up and Enter run the newest saved line again, then one is typed.
    machine.keyboard.setKeys(kUp + kEnter + keysOf("GETENV OLD") + kEnter);
    shellRunning = 1;
    runPromptLoop(nullptr);
    const std::string out = machine.console.output();
    if (byHand) {
      EXPECT_EQ(machine.history.loads, 1);
      EXPECT_EQ(machine.history.saves, 1);
      EXPECT_EQ(machine.history.lines,
                (std::vector<std::string>{"GETENV NOTHING", "SETENV OLD 1", "GETENV OLD"}));
      EXPECT_NE(out.find(">SETENV OLD 1\n"), std::string::npos) << out;
      EXPECT_NE(out.find(">GETENV OLD\n1\n"), std::string::npos) << out;
    } else {
      EXPECT_EQ(machine.history.loads, 0);
      EXPECT_EQ(machine.history.saves, 0);
      EXPECT_EQ(machine.history.lines, (std::vector<std::string>{"GETENV NOTHING", "SETENV OLD 1"}));
    }
    shellEnvironment().remove("OLD");
  }
}

}  // namespace
}  // namespace zarn
